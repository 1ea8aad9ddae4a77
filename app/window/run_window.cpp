#include "app/window/run_window.h"

#include <QApplication>

#include "app/many_files/many_files_window.h"
#include "app/window/main_form.h"
#include "app/window/program_icon.h"
#include "app/window/qt_dialogs.h"
#include "app/window/window_font.h"

namespace tavlo {

int RunWindow(QApplication& application) {
    application.setFont(WindowFont());
    application.setWindowIcon(ProgramIcon());
    QtDialogs dialogs;
    std::unique_ptr<MainForm> form = NewMainForm(dialogs, application.arguments());
    form->show();
    return application.exec();
}

int RunManyFilesWindow(QApplication& application, const QStringList& paths) {
    application.setFont(WindowFont());
    application.setWindowIcon(ProgramIcon());
    ManyFilesWindow window;
    window.AddPaths(paths);
    window.show();
    return application.exec();
}

}  // namespace tavlo
