// help.cpp: the help window, a text browser over the help document of the resources.
#include "platform/help.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace platform {

namespace {

const char* const HelpWindowName = "HelpWindow";

QString DocumentFor(const QString& helpFile) {
    QString name = helpFile;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QStringLiteral(":/help/%1.html").arg(QFileInfo(name).completeBaseName().toLower());
    return QFile::exists(path) ? path : QString();
}

}  // namespace

QWidget* HelpWindowOf(QWidget* owner) {
    return owner ? owner->findChild<QTextBrowser*>(QLatin1String(HelpWindowName), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

bool RequestHelp(const QString& helpFile, QWidget* owner, unsigned command, unsigned long data) {
    if (command != HelpContextCommand) return false;
    const QString document = DocumentFor(helpFile);
    if (document.isEmpty()) return false;

    auto* window = static_cast<QTextBrowser*>(HelpWindowOf(owner));
    if (!window) {
        // A window of its own, but owned: it goes when its owner goes.
        window = new QTextBrowser(owner);
        window->setObjectName(QLatin1String(HelpWindowName));
        window->setWindowFlags(Qt::Window);
        window->setOpenExternalLinks(false);
        window->resize(520, 560);
    }
    window->show();
    window->raise();
    window->activateWindow();
    // After show, so the page is laid out at the window's width and the anchor lands at the top.
    QUrl url(QLatin1String("qrc") + document);
    url.setFragment(QStringLiteral("context-%1").arg(data));
    window->setSource(url);
    window->setWindowTitle(window->documentTitle());
    return true;
}

}  // namespace platform
