// lettering.cpp: font lookup and glyph outlines.
#include "lettering.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <map>

namespace assetgen {
namespace {

const char* FileName(Face face) {
    switch (face) {
    case Face::Serif: return "DejaVuSerif.ttf";
    case Face::SerifBold: return "DejaVuSerif-Bold.ttf";
    case Face::Sans: return "DejaVuSans.ttf";
    case Face::SansBold: return "DejaVuSans-Bold.ttf";
    }
    return "";
}

// Filled by LoadFaces and read by RawFont, so LoadFaces has to run before any outline is
// requested. A face whose file was missing gets no entry, and at() then throws std::out_of_range.
std::map<Face, QString>& FacePaths() {
    static std::map<Face, QString> paths;
    return paths;
}

QString FindFontFile(const QString& name) {
    // The distribution's own folder first, so that a stray copy in a user folder never wins.
    QStringList roots{QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts")};
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::FontsLocation))
        if (!roots.contains(dir)) roots << dir;
    for (const QString& root : roots) {
        QDirIterator it(root, QStringList{name}, QDir::Files, QDirIterator::Subdirectories);
        QStringList hits;
        while (it.hasNext()) hits << it.next();
        // QDirIterator promises no order; sorting makes the pick repeatable when several
        // subfolders hold the same file name.
        hits.sort();
        if (!hits.isEmpty()) return hits.front();
    }
    return {};
}

QRawFont RawFont(Face face, double pixelSize) {
    return QRawFont(FacePaths().at(face), pixelSize, QFont::PreferNoHinting);
}

}  // namespace

QStringList LoadFaces() {
    QStringList missing;
    for (Face f : {Face::Serif, Face::SerifBold, Face::Sans, Face::SansBold}) {
        const QString path = FindFontFile(QString::fromLatin1(FileName(f)));
        // The size here only serves the trial load, which rejects a file that exists but cannot be
        // read as a font; just the path is kept.
        if (path.isEmpty() || !QRawFont(path, 12.0).isValid())
            missing << QString::fromLatin1(FileName(f));
        else
            FacePaths()[f] = path;
    }
    return missing;
}

QPainterPath TextPath(Face face, const QString& text, double pixelSize, double tracking) {
    const QRawFont font = RawFont(face, pixelSize);
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QPainterPath path;
    double x = 0.0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(x, 0.0));
        // With advances 10, 12, 9 and tracking 2, the glyphs start at 0, 12 and 26. Kerning is
        // already part of the advances.
        x += advances[i].x() + (i + 1 < glyphs.size() ? tracking : 0.0);
    }
    // Under the default odd-even rule, overlapping contours would cut holes in each other.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Outlines are unhinted and scale with size, so EngravedLabel can measure once at 100 and work out
// the size it needs by proportion.
double CapHeight(Face face, double pixelSize) {
    return TextPath(face, QStringLiteral("H"), pixelSize).boundingRect().height();
}

}  // namespace assetgen
