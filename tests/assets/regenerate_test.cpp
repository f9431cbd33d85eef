// regenerate_test.cpp: the committed assets are exactly what the generator draws, so no file was
// touched by hand and the generator was run after its last change.
#include "asset_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace asset_testing;

namespace {

// Runs the generator into an emptied directory and compares its output with the committed
// resources, first as a list of names and then byte by byte. FilesBelow gives paths relative to
// its root, so the two lists compare directly and a name from one can be looked up in both places.
QStringList FilesBelow(const QString& root) {
    QStringList files;
    for (const char* sub : {"images", "icons", "sounds"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(sub), QDir::Files);
        while (it.hasNext()) {
            it.next();
            files << QLatin1String(sub) + QLatin1Char('/') + it.fileName();
        }
    }
    // Directory order is not fixed, so unsorted lists could differ with the same files in them.
    files.sort();
    return files;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Generator, ReproducesTheCommittedFilesByteForByte) {
#ifndef MORVANTA_ASSETGEN
    GTEST_SKIP() << "the generator is not part of this build";
#else
    const QString out = QStringLiteral(MORVANTA_REGENERATE_DIR);
    // Files left from an earlier run would otherwise count as drawn.
    QDir(out).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(out));

    QProcess gen;
    gen.start(QStringLiteral(MORVANTA_ASSETGEN), {out, QStringLiteral(MORVANTA_VERSION)});
    // Waits up to two minutes; it also returns false if the program could not be started.
    ASSERT_TRUE(gen.waitForFinished(120000)) << "the generator did not finish";
    const QByteArray errors = gen.readAllStandardError();
    // Exit code 77 means missing fonts and skips the test. The exit status is asked first, since
    // the code means nothing after a crash.
    if (gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 77)
        GTEST_SKIP() << "the generator's fonts are missing here: " << errors.toStdString();
    ASSERT_EQ(gen.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(gen.exitCode(), 0) << errors.toStdString();

    const QStringList committed = FilesBelow(QStringLiteral(MORVANTA_RESOURCES_DIR));
    const QStringList drawn = FilesBelow(out);
    EXPECT_EQ(committed, drawn) << "the generator and resources/ disagree on the set of files";
    for (const QString& file : drawn) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray a = ReadResource(file);
        const QByteArray b = ReadFile(out + QLatin1Char('/') + file);
        ASSERT_EQ(a.size(), b.size()) << "run the regenerate-assets target and commit the result";
        EXPECT_TRUE(a == b) << "run the regenerate-assets target and commit the result";
    }
#endif
}

}  // namespace
