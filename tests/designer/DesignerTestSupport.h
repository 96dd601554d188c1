#pragma once

#include <core/language/Language.h>
#include "support/Recorders.h"

#include <controls/button/ctlButton.h>
#include <designer/PreviewBox.h>
#include <designer/shtStyles.h>
#include "platform/forms/Screen.h"
#include "platform/os/SettingsStore.h"
#include <skin/ThemeFileWriter.h>
#include <skin/basGeneral.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The per-user settings store in memory, installed for its lifetime.
class MemorySettingsStore : public platform::SettingsStore {
public:
    MemorySettingsStore() { previous_ = platform::setSettingsStore(this); }
    ~MemorySettingsStore() override { platform::setSettingsStore(previous_); }
    QString read(const QString& application, const QString& section, const QString& key, const QString& def) override
    {
        return values.value(name(application, section, key), def);
    }
    void write(const QString& application, const QString& section, const QString& key, const QString& value) override
    {
        values[name(application, section, key)] = value;
        ++writes;
    }
    static QString name(const QString& application, const QString& section, const QString& key)
    {
        return application + u'|' + section + u'|' + key;
    }
    QMap<QString, QString> values;
    int writes = 0;

private:
    platform::SettingsStore* previous_;
};

// The colour of picture n of the test themes: a plain fill that is never one of
// the skin key colours.
inline QColor pictureColor(int n)
{
    return QColor(20 + n % 200, 60 + n / 200 * 40, 90);
}

// Border sizes of picture n of the test themes, pixels.
inline int cornerWidthOf(int n)
{
    return 2 + n % 3;
}
inline int cornerHeightOf(int n)
{
    return 1 + n % 4;
}

// Writes a theme file of the given number of pictures into folder; returns its path.
inline QString writeTheme(const QString& folder, const QString& name, int pictures)
{
    QVector<skin::ThemeRecord> records;
    for (int n = 1; n <= pictures; ++n) {
        QImage image(16, 10, QImage::Format_RGB32);
        image.fill(pictureColor(n));
        records.append({image, cornerHeightOf(n), cornerWidthOf(n)});
    }
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    const auto bytes = skin::packThemeFile(records);
    EXPECT_TRUE(bytes.has_value());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.value_or(QByteArray()));
    return path;
}

// The colour in the middle of an image.
inline QColor middleColor(const QImage& image)
{
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// Which face of style k is in front: 1, 2 or 3 (the one raised last).
inline int faceInFront(const shtStyles& page, int k)
{
    const QObjectList order = page.Picture2->children();
    int front = 0;
    qsizetype best = -1;
    const PreviewBox* faces[3] = {page.State1()[k], page.State2()[k], page.State3()[k]};
    for (int face = 1; face <= 3; ++face) {
        const qsizetype at = order.indexOf(const_cast<PreviewBox*>(faces[face - 1]));
        if (at > best) {
            best = at;
            front = face;
        }
    }
    return front;
}

// Every page test: 15 twips per pixel, clear busy flags, a pump that runs
// nothing, recorded message boxes, settings in memory, a temporary folder, and the
// designer speaking English (its texts are checked as they read in the code).
class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Language::use(Language::kEnglishKey);
        platform::setTwipsPerPixelForTesting(15, 15);
        basGeneral::SubBusy = false;
        basGeneral::GeneralBusy = false;
        ASSERT_TRUE(temp.isValid());
        QDir().mkpath(programFolder());
    }
    void TearDown() override { platform::setTwipsPerPixelForTesting(0, 0); }

    QString folder(const QString& name) const { return temp.filePath(name); }
    QString programFolder() const { return temp.filePath(QStringLiteral("program")); }

    // A page over the selection below, started as the designer starts it.
    std::unique_ptr<shtStyles> makePage()
    {
        return std::make_unique<shtStyles>([this] { return selection; }, programFolder());
    }

    // A page showing the theme files of folder, with the file at row loaded.
    std::unique_ptr<shtStyles> pageWithFile(const QString& themeFolder, int row = 0)
    {
        auto page = makePage();
        EXPECT_TRUE(page->setFile1Folder(themeFolder));
        page->File1->setCurrentRow(row);
        return page;
    }

    // A button of 129 x 25 pixels, as the designer's selection holds it.
    ctlButton* addSelectedButton(const QString& name)
    {
        buttons.push_back(std::make_unique<ctlButton>());
        ctlButton* button = buttons.back().get();
        button->setObjectName(name);
        button->resize(129, 25);
        selection << button;
        return button;
    }

    QTemporaryDir temp;
    ScopedEventPump quietPump;
    RecordingMessageBox messages;
    MemorySettingsStore settings;
    QList<ctlButton*> selection;
    std::vector<std::unique_ptr<ctlButton>> buttons;
};
