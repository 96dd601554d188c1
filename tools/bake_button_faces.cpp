// kestro-bake-button-faces: gives the buttons of a stored form the faces of a
// theme style, exactly as the designer's style page and a save would, and shows
// a theme's styles side by side to choose from.

#include "controls/button/ctlButton.h"
#include "platform/forms/Colors.h"
#include "platform/forms/FormDefinition.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Screen.h"
#include "skin/basGeneral.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>
#include <cstdio>

namespace {

// 0 when all went well, 1 when a theme, form or output could not be read or written, 2 for a wrong
// command line.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage = "usage:\n"
                           "  kestro-bake-button-faces [--back-color RRGGBB] THEME FORM BUTTON=STYLE...\n"
                           "      Loads THEME (.qdl), applies style STYLE (0 for its first three pictures) to\n"
                           "      each named button of the form file FORM as the style page does, and saves\n"
                           "      FORM with the buttons' stored properties. --back-color first sets the colour\n"
                           "      that shows where the style is transparent (the window's, usually).\n"
                           "  kestro-bake-button-faces --preview THEME OUTPUT.png [CAPTION_RRGGBB]\n"
                           "      Draws every style of THEME on white, normal, hover and pressed side by side\n"
                           "      at 249 x 25 pixels with a caption, to choose a style.\n";

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
}

// Returns the usage status so that main can return it directly.
int usage()
{
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// Messages go to standard error: the tool needs no display.
class PrintingMessageBox : public platform::MessageBox {
public:
    // Joins CRLF line breaks with spaces so each message fits on one stderr line, and counts it
    // for loadTheme.
    void show(QWidget*, const QString&, const QString& text, Icon) override
    {
        QString oneLine = text;
        oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        printLine(stderr, QStringLiteral("kestro-bake-button-faces: ") + oneLine);
        ++shown;
    }
    // Counts every message shown since start; loadTheme treats any as a failed load.
    int shown = 0;
};

// What ctlButton::SetSkin takes for one style of one theme.
struct Style {
    int file = 0;      // position of the theme in its folder's list of themes
    int selection = 0; // style number within the theme
    platform::Picture pictures[3];
    QString cords;
};

// The theme's position among the theme files of its folder, as the style page's
// file list shows them.
int themeFileNumber(const QString& themePath)
{
    // Only *.qdl files, sorted by name ignoring case; indexOf gives -1 when the theme's name is
    // not among them.
    const QFileInfo theme(themePath);
    const QStringList files =
        theme.dir().entryList({QStringLiteral("*.qdl")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    return int(files.indexOf(theme.fileName()));
}

int styleCount(const QVector<platform::Picture>& pictures)
{
    // Picture 0 belongs to no style and each style takes three; 10 pictures give 3 styles, and 9
    // give 2, dropping the incomplete group.
    return (int(pictures.size()) - 1) / 3;
}

// The style page's coordinates: "1000,300," and the six corner sizes in twips.
Style styleOf(int themeFile, const QVector<platform::Picture>& pictures, int selection)
{
    Style style;
    style.file = themeFile;
    style.selection = selection;
    // Style 0 takes pictures 1 to 3, and style 2 takes pictures 7 to 9.
    const int first = 3 * selection + 1;
    style.cords = QStringLiteral("1000,300");
    for (int n = first; n < first + 3; ++n) {
        style.pictures[n - first] = pictures[n];
        // Corner sizes in pixels times 15 twips; a corner 4 pixels wide adds 60.
        style.cords += QStringLiteral(",%1,%2")
                           .arg(basGeneral::ThemeCornerWidths[n] * 15)
                           .arg(basGeneral::ThemeCornerHeights[n] * 15);
    }
    return style;
}

void applyStyle(ctlButton& button, const Style& style)
{
    // File and style numbers are narrowed to int16_t for SetSkin.
    button.SetSkin(style.pictures[0], style.pictures[1], style.pictures[2], style.cords, int16_t(style.file),
                   int16_t(style.selection), false);
}

bool loadTheme(const QString& path, QVector<platform::Picture>& pictures, const PrintingMessageBox& messages)
{
    if (!QFileInfo(path).isFile()) {
        printLine(stderr, QStringLiteral("kestro-bake-button-faces: %1: no such file").arg(path));
        return false;
    }
    // Messages are checked after the load because LoadThemeFile may report through the message box
    // and still return no error.
    if (const auto error = basGeneral::LoadThemeFile(path, pictures)) {
        printLine(stderr, QStringLiteral("kestro-bake-button-faces: %1: %2").arg(path, error->description()));
        return false;
    }
    // A complete style needs at least four pictures: picture 0 plus one group of three.
    if (messages.shown > 0 || styleCount(pictures) < 1) {
        printLine(stderr, QStringLiteral("kestro-bake-button-faces: %1 holds no complete style").arg(path));
        return false;
    }
    return true;
}

std::optional<uint32_t> colorArgument(const QString& text)
{
    bool ok = false;
    // Exactly six hexadecimal digits, for example FF8000, converted through QColor into the form
    // the buttons' colour setters take.
    const uint32_t rgb = text.toUInt(&ok, 16);
    if (!ok || text.size() != 6)
        return std::nullopt;
    return platform::fromQColor(QColor::fromRgb(rgb));
}

int preview(const QString& themePath, const QString& output, uint32_t captionColor, const PrintingMessageBox& messages)
{
    QVector<platform::Picture> pictures;
    if (!loadTheme(themePath, pictures, messages))
        return kExitFailed;
    const QSize buttonSize(249, 25);
    const int rowHeight = buttonSize.height() + 10;
    // Three columns and one row per style with 10-pixel gaps; 4 styles give a sheet 787 x 150.
    QImage sheet(10 + 3 * (buttonSize.width() + 10), 10 + styleCount(pictures) * rowHeight, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    const int themeFile = themeFileNumber(themePath);
    for (int selection = 0; selection < styleCount(pictures); ++selection) {
        // A fresh button for each row.
        ctlButton button;
        button.resize(buttonSize);
        // White, like the sheet, shows through where the style is transparent.
        button.setBackColor(0x00FFFFFF);
        button.setForeColor(captionColor);
        button.setCaption(QStringLiteral("Style %1").arg(selection));
        applyStyle(button, styleOf(themeFile, pictures, selection));
        for (int state = 0; state < 3; ++state) {
            // States 0, 1 and 2 are normal, hover and pressed; only the pressed state passes true.
            button.Draw(state == 2, state);
            painter.drawImage(10 + state * (buttonSize.width() + 10), 10 + selection * rowHeight,
                              button.surface().image());
        }
    }
    painter.end();
    // QImage::save picks the format from the output file's suffix.
    if (!sheet.save(output)) {
        printLine(stderr, QStringLiteral("kestro-bake-button-faces: cannot write %1").arg(output));
        return kExitFailed;
    }
    printLine(stdout, QStringLiteral("%1: %2 styles").arg(output).arg(styleCount(pictures)));
    return kExitOk;
}

// Each assignment is checked, applied and written back into the loaded form. The file is saved
// once, after the loop, so a failing assignment leaves it unchanged.
int bake(const QString& themePath, const QString& formPath, const QStringList& assignments,
         std::optional<uint32_t> backColor, const PrintingMessageBox& messages)
{
    QVector<platform::Picture> pictures;
    if (!loadTheme(themePath, pictures, messages))
        return kExitFailed;
    QString error;
    auto form = platform::FormDefinition::load(formPath, &error);
    if (!form) {
        printLine(stderr, QStringLiteral("kestro-bake-button-faces: %1").arg(error));
        return kExitFailed;
    }
    const int themeFile = themeFileNumber(themePath);
    for (const QString& assignment : assignments) {
        // The name is the text before the first '=' and the style the text after it, so "Ok=2"
        // gives button Ok and style 2.
        const QString name = assignment.section(u'=', 0, 0);
        bool ok = false;
        const int selection = assignment.section(u'=', 1).toInt(&ok);
        platform::FormDefinition::Control* control = form->control(name);
        // The button is checked before the style, so an unknown name is reported even when its
        // style is also bad.
        if (!control || control->className != QLatin1String("ctlButton")) {
            printLine(stderr, QStringLiteral("kestro-bake-button-faces: %1 has no button %2").arg(formPath, name));
            return kExitFailed;
        }
        if (!ok || selection < 0 || selection >= styleCount(pictures)) {
            printLine(stderr, QStringLiteral("kestro-bake-button-faces: %1: no style %2 in %3")
                                  .arg(name, assignment.section(u'=', 1), themePath));
            return kExitFailed;
        }
        // The designer loads the button, the style page applies the style, the
        // designer saves it.
        ctlButton button;
        button.setObjectName(name);
        // Sized from the stored twips at the 15 twips per pixel set in main; 1500 twips give 100
        // pixels.
        button.resize(platform::pixelsFromTwipsX(control->placeTwips.width()),
                      platform::pixelsFromTwipsY(control->placeTwips.height()));
        // Stored properties are read first so that --back-color overrides the stored colour, and
        // the style is applied with that colour in place.
        button.ReadProperties(control->properties);
        if (backColor)
            button.setBackColor(*backColor);
        applyStyle(button, styleOf(themeFile, pictures, selection));
        button.WriteProperties(control->properties);
        // Reports the coordinates as the button holds them after SetSkin.
        printLine(stdout, QStringLiteral("%1: style %2 of %3, faces %4 x %5, %6")
                              .arg(name)
                              .arg(selection)
                              .arg(QFileInfo(themePath).fileName())
                              .arg(button.width())
                              .arg(button.height())
                              .arg(button.Skin_Cords()));
    }
    if (!form->save(formPath, &error)) {
        printLine(stderr, QStringLiteral("kestro-bake-button-faces: %1").arg(error));
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the caller chose a platform, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The stored faces are made for 96 dpi, whatever the screen.
    platform::setTwipsPerPixelForTesting(15, 15);
    PrintingMessageBox messages;
    // Installed before any theme is loaded, so loadTheme can count load messages.
    platform::setMessageBox(&messages);

    QStringList args = app.arguments();
    args.removeFirst();
    // --preview takes THEME and OUTPUT, plus an optional caption colour that defaults to black.
    if (args.value(0) == QLatin1String("--preview") && (args.size() == 3 || args.size() == 4)) {
        const auto caption = colorArgument(args.value(3, QStringLiteral("000000")));
        if (!caption)
            return usage();
        return preview(args[1], args[2], *caption, messages);
    }
    std::optional<uint32_t> backColor;
    // --back-color must come first and takes its value with it; what remains must be THEME, FORM
    // and at least one assignment.
    if (args.value(0) == QLatin1String("--back-color")) {
        backColor = colorArgument(args.value(1));
        if (!backColor)
            return usage();
        args = args.mid(2);
    }
    if (args.size() < 3)
        return usage();
    return bake(args[0], args[1], args.mid(2), backColor, messages);
}
