#pragma once

#include "platform/forms/EventPump.h"
#include "platform/forms/MessageBox.h"

#include <QStringList>

// Records message boxes instead of showing them; installed for its lifetime.
class RecordingMessageBox : public platform::MessageBox {
public:
    RecordingMessageBox() { previous_ = platform::setMessageBox(this); }
    ~RecordingMessageBox() override { platform::setMessageBox(previous_); }
    void show(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        titles << title;
        texts << text;
        icons << icon;
    }
    // Questions about unsaved changes are recorded and answered with saveAnswer.
    SaveAnswer askToSave(QWidget*, const QString&, const QString& text) override
    {
        saveQuestions << text;
        return saveAnswer;
    }
    QStringList titles;
    QStringList texts;
    QList<Icon> icons;
    QStringList saveQuestions;
    SaveAnswer saveAnswer = SaveAnswer::Cancel;

private:
    platform::MessageBox* previous_;
};

// Replaces the pending-event pump for its lifetime (a no-op pump by default), so a
// test decides what runs where the program lets other events in.
class ScopedEventPump {
public:
    explicit ScopedEventPump(platform::EventPump pump = [] {}) { previous_ = platform::setEventPump(std::move(pump)); }
    ~ScopedEventPump() { platform::setEventPump(std::move(previous_)); }

private:
    platform::EventPump previous_;
};
