#include "platform/QtPlatform.h"
#include "platform/QuitOnSignal.h"
#include "app/TolvexWindows.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvex"));
    QApplication::setDesktopFileName(QStringLiteral("org.tolvex.Tolvex"));

    // Qt's own dialog texts (file dialog, context menus, buttons) in French, like
    // the platform texts the program sets itself; its own texts are not translated.
    // Without the translations installed Qt stays in English, which loses nothing.
    QTranslator platformTexts;
    if (platformTexts.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&platformTexts);

    QtPlatform platform;
    InstallPlatform(&platform);

    auto windows = CreateWindows();
    windows->DumpForm->show();
    CloseOnTerminationSignals(windows->DumpForm.get());
    return app.exec();
}
