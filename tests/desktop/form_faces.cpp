// Loads a stored form definition the way Kestro's windows load theirs and prints,
// for every skinned button, its theme numbers, skin coordinates and the size and
// a hash of each of its three faces:
//   NAME file=N style=N cords=TEXT face1=WxH:HASH face2=... face3=...
// Exits with 1 when the form cannot be read.
#include "controls/button/ctlButton.h"
#include "platform/forms/FormDefinition.h"
#include "platform/forms/Screen.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTextStream>
#include <cstdio>

namespace {

QString describe(const platform::Picture& face)
{
    if (face.isEmpty())
        return QStringLiteral("none");
    const QImage image = face.image().convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4));
    return QStringLiteral("%1x%2:%3")
        .arg(image.width())
        .arg(image.height())
        .arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestro-form-faces FORM.kfm\n");
        return 2;
    }
    QString error;
    const auto form = platform::FormDefinition::load(QString::fromLocal8Bit(argv[1]), &error);
    if (!form) {
        std::fprintf(stderr, "cannot read the form: %s\n", qPrintable(error));
        return 1;
    }
    // The windows make each button, place it, read its stored properties, and
    // the first show renders the faces at the button's size.
    QWidget window;
    QList<ctlButton*> buttons;
    for (const auto& control : form->controls) {
        if (control.className != QLatin1String("ctlButton"))
            continue;
        auto* button = new ctlButton(&window);
        button->setObjectName(control.name);
        button->setGeometry(platform::pixelsFromTwipsX(control.placeTwips.x()),
                            platform::pixelsFromTwipsY(control.placeTwips.y()),
                            platform::pixelsFromTwipsX(control.placeTwips.width()),
                            platform::pixelsFromTwipsY(control.placeTwips.height()));
        button->ReadProperties(control.properties);
        buttons << button;
    }
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();

    QTextStream out(stdout);
    for (const ctlButton* button : buttons)
        out << button->objectName() << " file=" << button->theme_file_no() << " style=" << button->theme_no()
            << " cords=" << button->Skin_Cords() << " face1=" << describe(button->PicState1())
            << " face2=" << describe(button->PicState2()) << " face3=" << describe(button->PicState3()) << "\n";
    return 0;
}
