#pragma once

#include <QDialog>
#include <QIcon>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class ctlButton;
class QTimer;
class MainWindowLink;
struct LanguageTexts;

// The settings window: the automatic optimisation interval in minutes, whether the
// program starts at log-on, and the interface language, kept in config.ini beside
// the executable. It is loaded hidden when the main window loads and stays loaded,
// so its minute timer runs for the whole session.
class frmconfig : public QDialog {
    Q_OBJECT
public:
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
    bool txt_min_KeyPress(int keyAscii) const;

    // The window's controls; the main window sets their texts, tests reach them by name.
    QLabel* lblconfiguracion_title = nullptr;
    QCheckBox* check_iniciarconwindows = nullptr;
    QLabel* lblconfiguracion_tiempodeop = nullptr;
    QLineEdit* txt_min = nullptr;
    QCheckBox* check_umbral = nullptr; // optimise when memory in use reaches txt_umbral
    QSpinBox* txt_umbral = nullptr;
    QLabel* lblconfig_mininfo = nullptr;
    QLabel* ico_optrabajando = nullptr;
    QLabel* img_spanish = nullptr;
    QLabel* lbl_spanish = nullptr;
    QLabel* img_english = nullptr;
    QLabel* lbl_english = nullptr;
    ctlButton* cmd_aceptar = nullptr;
    QTimer* timer_optimiza = nullptr;

    // Window state.
    QString LanguageKey;
    qint64& MinuteCount;

    // The memory-use percentage that starts an optimisation, 0 when off.
    int usageThreshold() const;
    // An optimisation started by the program itself: the working icon shows in the
    // notification area meanwhile.
    void runAutomaticOptimisation();

    // Sets the window's language-dependent texts.
    void applyTexts(const LanguageTexts& texts);

    // The check box value as the settings file stores it: 0 clear, 1 ticked, 2 greyed.
    int checkBoxValue() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void setCheckBoxValue(int value);
    void setUsageThreshold(int threshold);
    void applyStoredForm();

    MainWindowLink& main_;
    QIcon workingIcon_;
};
