// The window library's entry, which the program finds by name after loading
// the library; everything else of the library stays hidden inside it.

#include "app/window/window_entry.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <memory>

#include "app/window/qt_dialogs.h"
#include "app/window/run_window.h"

namespace tavlo {

namespace {

// Qt's complaints about the platforms it could not open ("could not connect
// to display"), kept back until it is known whether a display opened: when
// none did, the program says so in a line of its own.
class HeldMessages {
  public:
    HeldMessages() { previous_ = qInstallMessageHandler(Hold); }
    ~HeldMessages() { End(false); }

    // Qt's messages go their usual way again, those held too when passOn.
    void End(bool passOn) {
        if (!holding_) return;
        holding_ = false;
        qInstallMessageHandler(previous_);
        if (passOn) {
            for (const Message& message : held_) {
                const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
                qt_message_output(message.type, context, message.text);
            }
        }
        held_.clear();
    }

  private:
    struct Message {
        QtMsgType type;
        std::string category;
        QString text;
    };

    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // A fatal message ends the program when this returns: it cannot wait.
        if (type == QtFatalMsg) return previous_(type, context, text);
        held_.push_back({type, context.category ? context.category : "", text});
    }

    bool holding_ = true;
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<Message> held_;
};

bool OnDisplay(const char* platforms) {
    return !platforms || QGuiApplication::platformName() != "offscreen";
}

// Starts Qt on the first of platforms that opens. The environment is the
// user's again right after, so that programs the window starts (the mail
// program) do not inherit the list.
std::unique_ptr<QApplication> StartQt(int& argc, char* argv[], const char* platforms) {
    if (!platforms) return std::make_unique<QApplication>(argc, argv);
    const bool wasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platforms);
    HeldMessages messages;
    auto application = std::make_unique<QApplication>(argc, argv);
    if (wasSet) {
        qputenv("QT_QPA_PLATFORM", chosen);
    } else {
        qunsetenv("QT_QPA_PLATFORM");
    }
    messages.End(OnDisplay(platforms));
    return application;
}

std::optional<int> RunWindowOn(int argc, char* argv[], const char* platforms) {
    const std::unique_ptr<QApplication> application = StartQt(argc, argv, platforms);
    if (!OnDisplay(platforms)) return std::nullopt;
    return RunWindow(*application);
}

std::optional<int> RunManyFilesWindowOn(int argc, char* argv[], const char* platforms,
                                        const std::vector<std::string>& paths) {
    const std::unique_ptr<QApplication> application = StartQt(argc, argv, platforms);
    if (!OnDisplay(platforms)) return std::nullopt;
    QStringList names;
    for (const std::string& path : paths) names << QFile::decodeName(path.c_str());
    return RunManyFilesWindow(*application, names);
}

void ShowMessageBoxes(int argc, char* argv[], const char* platforms,
                      const std::vector<std::string>& messages) {
    const std::unique_ptr<QApplication> application = StartQt(argc, argv, platforms);
    // Nobody would see a box there, and nobody could close it.
    if (!OnDisplay(platforms)) return;
    QtDialogs dialogs;
    for (const std::string& message : messages) {
        dialogs.ShowMessage(nullptr, "Tavlo", QString::fromStdString(message),
                            MessageIcon::Warning);
    }
}

}  // namespace

}  // namespace tavlo

extern "C" {
extern const tavlo::WindowEntry TavloWindowEntry;
const tavlo::WindowEntry TavloWindowEntry{tavlo::RunWindowOn, tavlo::RunManyFilesWindowOn,
                                          tavlo::ShowMessageBoxes};
}
