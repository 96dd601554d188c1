#pragma once

#include <QIcon>
#include <QWidget>
#include <memory>

class QCheckBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QSpinBox;
class ctlButton;
class QTimer;
class MainWindowLink;
struct LanguageTexts;

// The settings window: the automatic optimisation interval in minutes, whether the
// program starts at log-on, and the interface language, kept in config.ini (see
// SettingsFile::path). It is loaded hidden when the main window loads and stays loaded,
// so its minute timer runs for the whole session. It is a plain window with a modal
// show of its own: a hidden Kestro that never showed it touches no dialog code.
class frmconfig : public QWidget {
    Q_OBJECT
public:
    // How a modal show ended: the accept button, or the close box and Escape.
    enum Result { Rejected, Accepted };

    // The minute count belongs to the session rather than to one instance of the
    // window: the close box unloads the window, the count stands still and goes on
    // when the window is loaded again. The main window keeps it.
    frmconfig(MainWindowLink& mainWindow, qint64& minuteCount);
    ~frmconfig() override;

    // Handlers.
    void Form_Load();
    void cmd_aceptar_Click();
    void lbl_english_Click();
    void lbl_spanish_Click();
    void check_iniciarconwindows_Click();
    void timer_optimiza_Timer();
    // The key filter of txt_min: true when the typed character may go in.
    bool txt_min_KeyPress(int keyAscii);

    // The window's controls, built the first time the window is shown or anything
    // reaches for one: a loaded, hidden settings window keeps its settings and runs
    // its timer without them (see Settings below).
    QLabel* lblconfiguracion_title();
    QCheckBox* check_iniciarconwindows();
    QLabel* lblconfiguracion_tiempodeop();
    QLineEdit* txt_min();
    QCheckBox* check_umbral(); // optimise when memory in use reaches txt_umbral
    QSpinBox* txt_umbral();
    QLabel* lblconfig_mininfo();
    QLabel* ico_optrabajando();
    QLabel* img_spanish();
    QLabel* lbl_spanish();
    QLabel* img_english();
    QLabel* lbl_english();
    ctlButton* cmd_aceptar();
    QTimer* timer_optimiza = nullptr;
    // Whether the controls have been built.
    bool hasControls() const { return controls_ != nullptr; }

    // Window state.
    QString LanguageKey;
    qint64& MinuteCount;

    // The memory-use percentage that starts an optimisation, 0 when off.
    int usageThreshold() const;
    // Whether the low-memory warning is on (the default).
    bool warnWhenLow() const;
    // An optimisation started by the program itself: the working icon shows in the
    // notification area meanwhile.
    void runAutomaticOptimisation();

    // Sets the window's language-dependent texts.
    // Puts the window's texts in the language in use (its LanguageChange does).
    void retranslate();

    // The check box value as the settings file stores it: 0 clear, 1 ticked, 2 greyed.
    int checkBoxValue() const;
    // The text of the minutes field.
    QString minutesText() const;

    // Built before the window first shows; a hide ends a modal show.
    void setVisible(bool visible) override;
    // Shows the window centred, modal for the whole program, and returns how it was
    // hidden; events go on meanwhile.
    int exec();
    // Hide the window and end its modal show as accepted or rejected.
    void accept();
    void reject();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Controls;
    // The settings while the controls are not built; the controls hold them after.
    struct Settings {
        int checkBox = 0;
        QString minutes = QStringLiteral("0");
        int usageThreshold = 0;
        bool warnWhenLow = true;
    };

    Controls& controls();
    void createControls();
    void setCheckBoxValue(int value);
    void setMinutesText(const QString& minutes);
    void setUsageThreshold(int threshold);
    void applyStoredForm();
    void centreOnScreen();
    // One of this window's messages in the interface language.
    QString say(const char* source) const;

    MainWindowLink& main_;
    Settings settings_;
    std::unique_ptr<Controls> controls_;
    QEventLoop* modalLoop_ = nullptr;
    Result result_ = Rejected;
    QIcon workingIcon_;
};
