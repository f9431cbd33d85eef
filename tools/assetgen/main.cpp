// main.cpp: the asset generator. Draws every image, the icon and the sound cues of the game from code
// and writes them below the given resources folder, byte for byte the same on every run.
//
//   morvanta_assetgen <resources-folder> <version> [--contact-sheet <file.png>]

#include "contactsheet.h"
#include "cues.h"
#include "formats.h"
#include "lettering.h"
#include "pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>
#include <vector>

using namespace assetgen;

namespace {

// The exit code the tests read as "cannot run here" rather than as a failure.
constexpr int FontsMissing = 77;

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "morvanta_assetgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QByteArray EncodePng(QImage image) {
    // Fixed resolution and no text chunks, so nothing but the pixels goes into the file.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0);  // the PNG writer reads quality 0 as the strongest compression
    writer.write(image);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs no display; the offscreen platform keeps the run free of the desktop's settings.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 3 && !(args.size() == 5 && args[3] == QLatin1String("--contact-sheet"))) {
        std::fprintf(stderr, "usage: morvanta_assetgen <resources-folder> <version> [--contact-sheet <file.png>]\n");
        return 2;
    }
    const QDir root(args[1]);
    const QString version = args[2];

    const QStringList missing = LoadFaces();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "morvanta_assetgen: font files not found: %s (Debian package fonts-dejavu-core)\n",
                     qPrintable(missing.join(QStringLiteral(", "))));
        return FontsMissing;
    }

    for (const char* sub : {"images", "icons", "sounds"})
        if (!root.mkpath(QString::fromLatin1(sub))) {
            std::fprintf(stderr, "morvanta_assetgen: cannot create %s/%s\n", qPrintable(root.path()), sub);
            return 1;
        }

    bool ok = true;
    std::vector<NamedImage> sheet;
    std::vector<QImage> blocks;
    std::vector<QImage> digits;

    for (int i = 0; i < BlockCount; ++i) {
        blocks.push_back(BlockImage(i));
        const QString name = QStringLiteral("BLOCK%1").arg(i);
        ok &= WriteFile(root.filePath(QStringLiteral("images/%1.bmp").arg(name)), EncodeBmp32(blocks.back()));
        sheet.emplace_back(name, blocks.back());
    }
    for (int d = 0; d <= 9; ++d) {
        digits.push_back(DigitImage(d));
        const QString name = QStringLiteral("NUMBER%1").arg(d);
        ok &= WriteFile(root.filePath(QStringLiteral("images/%1.bmp").arg(name)), EncodeBmp8(digits.back()));
        sheet.emplace_back(name, digits.back());
    }
    const std::vector<NamedImage> pictures = {
        {QStringLiteral("MAIN"), BoardPicture()},
        {QStringLiteral("SCORES"), RecordsPicture()},
        {QStringLiteral("DIALOG"), DialogPicture()},
        {QStringLiteral("ABOUT"), AboutPicture(version)},
    };
    for (const NamedImage& pic : pictures) {
        // The board is read at start: stored ready to copy, as the cells are.
        const bool board = pic.first == QLatin1String("MAIN");
        ok &= WriteFile(root.filePath(QStringLiteral("images/%1.bmp").arg(pic.first)),
                        board ? EncodeBmp32(pic.second) : EncodeBmp24(pic.second));
        sheet.push_back(pic);
    }
    sheet.emplace_back(QStringLiteral("MAIN in play (sheet only)"), BoardInPlay(pictures[0].second, blocks, digits));
    sheet.emplace_back(QStringLiteral("SCORES with labels (sheet only)"), RecordsInUse(pictures[1].second));
    sheet.emplace_back(QStringLiteral("DIALOG as shown (sheet only)"), DialogInUse(pictures[2].second));
    sheet.emplace_back(QStringLiteral("ABOUT with OK (sheet only)"), AboutInUse(pictures[3].second));

    const QImage icon32 = IconSixteenColours(32);
    const QImage icon16 = IconSixteenColours(16);
    ok &= WriteFile(root.filePath(QStringLiteral("icons/MAINICON.ico")),
                    EncodeIco({{icon32, 4}, {icon16, 4}, {IconImage(48), 32}}));
    sheet.emplace_back(QStringLiteral("MAINICON 32 (16 colours)"), icon32);
    sheet.emplace_back(QStringLiteral("MAINICON 16 (16 colours)"), icon16);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage img = IconImage(size);
        ok &= WriteFile(root.filePath(QStringLiteral("icons/morvanta-%1.png").arg(size)), EncodePng(img));
        sheet.emplace_back(QStringLiteral("morvanta-%1").arg(size), img);
    }
    ok &= WriteFile(root.filePath(QStringLiteral("icons/morvanta.svg")), IconSvg().toUtf8());

    for (const game::SoundCue cue : game::AllSoundCues) {
        const std::vector<int16_t> samples = CueSamples(cue);
        const int number = static_cast<int>(cue);
        if (samples.empty()) std::fprintf(stderr, "no sound for cue %d\n", number);
        ok &= !samples.empty() &&
              WriteFile(root.filePath(QStringLiteral("sounds/%1.wav").arg(number)), EncodeWav(samples, SampleRate));
    }

    if (args.size() == 5) ok &= WriteFile(args[4], EncodePng(ContactSheet(sheet)));
    return ok ? 0 : 1;
}
