#include "QtPlatform.h"
#include "QuitOnSignal.h"
#include "Windows.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvex"));
    QApplication::setDesktopFileName(QStringLiteral("tolvex"));

    QtPlatform platform;
    InstallPlatform(&platform);

    auto windows = CreateWindows();
    windows->DumpForm->show();
    CloseOnTerminationSignals(windows->DumpForm.get());
    return app.exec();
}
