// bitmap.cpp: looking up image resources by name.
#include "platform/bitmap.h"

#include <QDir>
#include <QFileInfo>

#include "platform/error.h"

namespace platform {

namespace {
const QString ImageFolder = QStringLiteral(":/images");
}

QString FindImageResource(const QString& name) {
    const QFileInfoList files = QDir(ImageFolder).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files)
        if (file.completeBaseName().compare(name, Qt::CaseInsensitive) == 0) return file.filePath();
    return {};
}

void Bitmap::LoadFromResourceName(const QString& name) {
    const QString path = FindImageResource(name);
    QImage loaded;
    if (path.isEmpty() || !loaded.load(path))
        throw Error(QStringLiteral("Ресурс %1 не найден").arg(name));
    image_ = loaded.convertToFormat(QImage::Format_RGB32);
}

}  // namespace platform
