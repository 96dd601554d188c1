#include <core/language/Language.h>
#include <app/StoredForm.h>

#include <controls/button/ctlButton.h>
#include <controls/gauge/VistaProg.h>
#include <support/Recorders.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// A stored form that cannot be read is reported once, in plain words, and its
// controls start with their defaults.
TEST(StoredForm, AnUnreadableFormIsReportedAndControlsTakeTheirDefaults)
{
    RecordingMessageBox messages;
    const auto form = loadStoredForm(QStringLiteral("no_such_form"), nullptr);
    EXPECT_FALSE(form.has_value());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(QLatin1String("no_such_form")));

    ctlButton button;
    button.setObjectName(QStringLiteral("cmd_optimizar"));
    applyStoredProperties(form, &button);
    EXPECT_EQ(button.Caption(), QStringLiteral("cmd_optimizar"));
    VistaProg gauge;
    gauge.setObjectName(QStringLiteral("ProgressBar_usada"));
    applyStoredProperties(form, &gauge);
    EXPECT_EQ(gauge.Max(), 100);
    EXPECT_EQ(gauge.TargetValue(), 50);
}

TEST(StoredForm, TheProgramsFormsGiveTheirControlsTheStoredValues)
{
    RecordingMessageBox messages;
    const auto form = loadStoredForm(QStringLiteral("frmindex"), nullptr);
    ASSERT_TRUE(form.has_value());
    EXPECT_TRUE(messages.texts.isEmpty());
    VistaProg gauge;
    gauge.setObjectName(QStringLiteral("ProgressBar_memoriadisponible"));
    applyStoredProperties(form, &gauge);
    EXPECT_EQ(gauge.TargetValue(), 6);
    ctlButton button;
    button.setObjectName(QStringLiteral("cmd_optimizar"));
    applyStoredProperties(form, &button);
    EXPECT_TRUE(button.Enabled());
}

namespace {
// Points XDG_CONFIG_HOME into a temporary folder, where a user's forms go under
// Kestro/forms, for one test.
class UserFormsFolder {
public:
    UserFormsFolder()
        : saved_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        QDir().mkpath(folder());
    }
    ~UserFormsFolder()
    {
        if (saved_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved_);
    }
    QString folder() const { return config_.path() + QStringLiteral("/Kestro/forms"); }
    void save(const QString& name, const QByteArray& text) const
    {
        QFile file(folder() + u'/' + name + QStringLiteral(".kfm"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private:
    QTemporaryDir config_;
    QByteArray saved_;
};

QByteArray builtInText(const QString& name)
{
    QFile file(QStringLiteral(":/forms/%1.kfm").arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int storedGaugeValue(const StoredFormChoice& choice)
{
    VistaProg gauge;
    gauge.setObjectName(QStringLiteral("ProgressBar_memoriadisponible"));
    applyStoredProperties(choice.form, &gauge);
    return gauge.TargetValue();
}
} // namespace

TEST(StoredForm, AFormTheUserSavedReplacesTheBuiltInOneWhenItReadsCleanly)
{
    UserFormsFolder user;
    const QString builtIn = QStringLiteral(":/forms/frmindex.kfm");
    const QString userPath = user.folder() + QStringLiteral("/frmindex.kfm");
    EXPECT_EQ(userFormPath(QStringLiteral("frmindex")), userPath);

    // None saved: the built-in form, without a word.
    StoredFormChoice choice = chooseStoredForm(QStringLiteral("frmindex"));
    EXPECT_EQ(choice.path, builtIn);
    EXPECT_TRUE(choice.userFormProblem.isEmpty());
    EXPECT_EQ(storedGaugeValue(choice), 6);

    QByteArray restyled = builtInText(QStringLiteral("frmindex"));
    ASSERT_TRUE(restyled.contains("value = int 6\n"));
    restyled.replace("value = int 6\n", "value = int 42\n");
    user.save(QStringLiteral("frmindex"), restyled);
    choice = chooseStoredForm(QStringLiteral("frmindex"));
    EXPECT_EQ(choice.path, userPath);
    EXPECT_TRUE(choice.userFormProblem.isEmpty());
    EXPECT_EQ(storedGaugeValue(choice), 42);
    // Each window reads its own form only.
    EXPECT_EQ(chooseStoredForm(QStringLiteral("frmconfig")).path, QStringLiteral(":/forms/frmconfig.kfm"));
}

TEST(StoredForm, AUserFormWithAnErrorLeavesTheBuiltInOneAndNamesTheFileAndTheError)
{
    Language::use(Language::kEnglishKey); // the reasons are checked as they read in English
    UserFormsFolder user;
    const QString userPath = user.folder() + QStringLiteral("/frmindex.kfm");
    const struct {
        const char* what;
        QByteArray text;
        const char* error; // a word of the error
    } cases[] = {
        {"a line that fits nowhere", "form frmindex\nthis is no form\n", "line"},
        {"a control without its end", "form frmindex\ncontrol cmd_optimizar ctlButton 0 0 10 10\n", "end"},
        {"another window's form", builtInText(QStringLiteral("frmconfig")), "frmconfig"},
        {"an empty file", "", ""},
    };
    for (const auto& c : cases) {
        user.save(QStringLiteral("frmindex"), c.text);
        const StoredFormChoice choice = chooseStoredForm(QStringLiteral("frmindex"));
        EXPECT_EQ(choice.path, QStringLiteral(":/forms/frmindex.kfm")) << c.what;
        EXPECT_EQ(storedGaugeValue(choice), 6) << c.what;
        EXPECT_TRUE(choice.userFormProblem.startsWith(userPath + QStringLiteral(": "))) << c.what;
        EXPECT_EQ(choice.userFormProblem.count(userPath), 1) << choice.userFormProblem.toStdString();
        EXPECT_TRUE(choice.userFormProblem.contains(QLatin1String(c.error))) << choice.userFormProblem.toStdString();
        EXPECT_FALSE(choice.userFormProblem.contains(QLatin1Char('\n'))) << c.what;
    }
    // A folder where the file should be cannot be read either.
    QFile::remove(userPath);
    QDir().mkpath(userPath);
    const StoredFormChoice choice = chooseStoredForm(QStringLiteral("frmindex"));
    EXPECT_EQ(choice.path, QStringLiteral(":/forms/frmindex.kfm"));
    EXPECT_EQ(choice.userFormProblem, userPath + QStringLiteral(": not a regular file; the built-in form is used"));
}

// A user's form that is a device that never ends (a link to /dev/zero) or a FIFO
// nobody writes is passed over at once, naming the file once: the window opens
// with the built-in form. Each choice runs on a thread of its own, so that one
// that blocks fails the test rather than hanging it.
TEST(StoredForm, AUserFormThatIsNoRegularFileIsPassedOverAtOnce)
{
    Language::use(Language::kEnglishKey); // the reasons are checked as they read in English
    UserFormsFolder user;
    for (const QString& name : {QStringLiteral("frmindex"), QStringLiteral("frmconfig")}) {
        const QString userPath = user.folder() + u'/' + name + QStringLiteral(".kfm");
        for (const bool fifo : {false, true}) {
            SCOPED_TRACE((name + (fifo ? QStringLiteral(", a FIFO") : QStringLiteral(", /dev/zero"))).toStdString());
            QFile::remove(userPath);
            if (fifo)
                ASSERT_EQ(::mkfifo(QFile::encodeName(userPath).constData(), 0600), 0);
            else
                ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), userPath));
            auto choosing = std::async(std::launch::async, [name] { return chooseStoredForm(name); });
            if (choosing.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
                ADD_FAILURE() << "the form was read without end";
                const int writer = ::open(QFile::encodeName(userPath).constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
                if (!fifo)
                    std::abort(); // /dev/zero never ends: nothing else stops the read
            }
            const StoredFormChoice choice = choosing.get();
            EXPECT_EQ(choice.path, QStringLiteral(":/forms/%1.kfm").arg(name));
            EXPECT_TRUE(choice.form.has_value());
            EXPECT_EQ(choice.userFormProblem,
                      userPath + QStringLiteral(": not a regular file; the built-in form is used"));
        }
    }
}

// The problem goes to standard error as one line whatever the file holds: a form
// naming itself with a terminal's title sequence prints it escaped.
TEST(StoredForm, AUserFormsProblemPrintsEscaped)
{
    UserFormsFolder user;
    user.save(QStringLiteral("frmindex"), "form x\x1b]0;owned\x07\n");
    testing::internal::CaptureStderr();
    const auto form = loadStoredForm(QStringLiteral("frmindex"), nullptr);
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(form.has_value());
    EXPECT_TRUE(printed.contains(QStringLiteral("x\\x1b]0;owned\\x07"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QChar(0x1b))) << printed.toStdString();
}
