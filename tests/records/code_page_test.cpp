// code_page_test.cpp: the names' code page against Qt's own Windows-1251 decoder, so it needs the
// program's build; the store's other tests run in the rules-only build too.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringDecoder>
#include <string>

#include "records/store.h"

using namespace records;

namespace {

TEST(Names, EveryByteDecodesAsTheCodePageSaysAndUndefinedShowsAsReplacement) {
    QStringDecoder reference("windows-1251");
    ASSERT_TRUE(reference.isValid());
    for (int byte = 1; byte < 256; ++byte) {
        ScoreRecord record{};
        record.Name[0] = static_cast<char>(byte);
        const QString ours = QString::fromStdString(DecodeName(record));
        const QString expected =
            byte == 0x98 ? QString(QChar(0xFFFD)) : reference.decode(QByteArray(1, static_cast<char>(byte)));
        EXPECT_EQ(ours, expected) << "byte " << byte;
        // What decodes stores back as the same byte.
        if (byte != 0x98) {
            EXPECT_EQ(EncodeName(ours.toStdString()), std::string(1, static_cast<char>(byte))) << byte;
        }
    }
}

}  // namespace
