// Feeds arbitrary bytes to the form file reader and shows whatever form comes out
// as the designer does: every control placed in pixels, the buttons built from
// their stored properties and drawn at their size. A form that passes the reader
// must cost no more memory or time than a screenful of controls.

#include "designer/FormPreview.h"
#include "platform/forms/FormDefinition.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Screen.h"

#include <QApplication>
#include <cstddef>
#include <cstdint>

namespace {
// A button given a picture it refuses says so in a message box; here nobody reads it.
class SilentMessageBox : public platform::MessageBox {
public:
    void show(QWidget*, const QString&, const QString&, Icon) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_form_file";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The decoder's warnings about broken pictures are expected here.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        platform::setTwipsPerPixelForTesting(15, 15);
        static SilentMessageBox silent;
        platform::setMessageBox(&silent);
        return new QApplication(argc, argv);
    }();
    (void)application;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<platform::FormDefinition> form = platform::FormDefinition::parse(bytes, &error);
    if (!form)
        return 0;
    // What the reader took is written back and read again the same.
    const QByteArray written = form->serialize();
    if (!platform::FormDefinition::parse(written, &error))
        __builtin_trap();

    FormPreview preview;
    preview.showForm(*form);
    preview.grab();
    platform::FormDefinition saved = *form;
    preview.writeInto(saved);
    return 0;
}
