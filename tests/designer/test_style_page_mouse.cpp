// The previews under the mouse: hover, pressed and normal faces, and the left
// press that gives a style to the selected buttons.
#include "DesignerTestSupport.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>

namespace {

// Two theme files: a.qdl with 12 pictures gives 4 styles, and b.qdl with 30 gives 10. Row 0 is
// a.qdl and row 1 is b.qdl.
class PreviewMouseTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        writeTheme(folder("themes"), QStringLiteral("a.qdl"), 12);
        writeTheme(folder("themes"), QStringLiteral("b.qdl"), 30);
    }
};

TEST_F(PreviewMouseTest, ALeftPressGivesTheStyleToEverySelectedButton)
{
    for (const char* name : {"cmd_one", "cmd_two", "cmd_three"})
        addSelectedButton(QString::fromLatin1(name));
    // Row 1 loads b.qdl, so a press gives theme file number 1.
    auto page = pageWithFile(folder("themes"), 1);

    // The first argument of the State_ handlers names the face the event came from (1 normal, 2
    // hover, 3 pressed), the way faceInFront numbers them. The second names the style.
    page->State_MouseDown(1, 2, ctlButton::kLeftButton);

    // Corner sizes are in pixels and are multiplied by 15 into twips. Likewise the button's 129×25
    // pixels give 1935 and 375, the first two values of Skin_Cords.
    const QString corners = QStringLiteral("%1,%2,%3,%4,%5,%6")
                                .arg(cornerWidthOf(7) * 15)
                                .arg(cornerHeightOf(7) * 15)
                                .arg(cornerWidthOf(8) * 15)
                                .arg(cornerHeightOf(8) * 15)
                                .arg(cornerWidthOf(9) * 15)
                                .arg(cornerHeightOf(9) * 15);
    for (const ctlButton* button : selection) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->theme_no(), 2);
        EXPECT_EQ(button->theme_file_no(), 1);
        // The faces are pictures 7, 8 and 9 rendered at the button's size.
        EXPECT_EQ(button->PicState1().image().size(), QSize(129, 25));
        EXPECT_EQ(middleColor(button->PicState1().image()), pictureColor(7));
        EXPECT_EQ(middleColor(button->PicState2().image()), pictureColor(8));
        EXPECT_EQ(middleColor(button->PicState3().image()), pictureColor(9));
        EXPECT_EQ(button->Skin_Cords(), QStringLiteral("1935,375,") + corners);
    }
    // With no release sent, the pressed face stays in front of style 2.
    EXPECT_EQ(faceInFront(*page, 2), 3);
}

TEST_F(PreviewMouseTest, OtherButtonsShowThePressedFaceAndApplyNothing)
{
    ctlButton* button = addSelectedButton(QStringLiteral("cmd_one"));
    auto page = pageWithFile(folder("themes"), 1);

    // Right and middle presses still bring the pressed face forward. The release puts the normal
    // face back and applies nothing.
    for (int mouseButton : {ctlButton::kRightButton, ctlButton::kMiddleButton}) {
        page->State_MouseDown(2, 3, mouseButton);
        EXPECT_EQ(faceInFront(*page, 3), 3);
        page->State_MouseUp(3, 3);
        EXPECT_EQ(faceInFront(*page, 3), 1);
    }
    EXPECT_TRUE(button->PicState1().isEmpty());
    EXPECT_EQ(button->theme_no(), 0);
}

TEST_F(PreviewMouseTest, WithoutASelectionALeftPressOnlyShowsThePressedFace)
{
    auto page = pageWithFile(folder("themes"), 1);
    page->State_MouseDown(1, 4, ctlButton::kLeftButton);
    EXPECT_EQ(faceInFront(*page, 4), 3);
}

TEST_F(PreviewMouseTest, HoverShowsOneStyleAtATime)
{
    auto page = pageWithFile(folder("themes"), 1);

    page->State_MouseMove(1, 1);
    EXPECT_EQ(faceInFront(*page, 1), 2);
    // HoverIndex remembers the one style showing its hover face, so the next hover can put that
    // style's normal face back.
    EXPECT_EQ(page->HoverIndex, 1);

    page->State_MouseMove(3, 5); // over the pressed face of another style
    EXPECT_EQ(faceInFront(*page, 5), 2);
    EXPECT_EQ(faceInFront(*page, 1), 1);
    EXPECT_EQ(page->HoverIndex, 5);

    page->State_MouseMove(2, 6); // a move over a hover face is not handled
    EXPECT_EQ(page->HoverIndex, 5);
    EXPECT_EQ(faceInFront(*page, 6), 1);

    // After a file with fewer styles the hovered style has no box any more.
    page->File1->setCurrentRow(0);
    // a.qdl gives 4 styles, so the remembered HoverIndex 5 has no box any more. Moving over style
    // 2 must still work.
    ASSERT_EQ(page->State1().size(), 4);
    page->State_MouseMove(1, 2);
    EXPECT_EQ(page->HoverIndex, 2);
    EXPECT_EQ(faceInFront(*page, 2), 2);
}

TEST_F(PreviewMouseTest, PressesOnIndexesWithoutABoxAreIgnored)
{
    ctlButton* button = addSelectedButton(QStringLiteral("cmd_one"));
    auto page = pageWithFile(folder("themes"), 0);
    // Row 0 has styles 0 to 3, so -1, 4 and 1000 are all outside it, and none of the handlers may
    // apply a style for them.
    for (int index : {-1, 4, 1000}) {
        page->State_MouseDown(1, index, ctlButton::kLeftButton);
        page->State_MouseMove(1, index);
        page->State_MouseUp(1, index);
    }
    EXPECT_TRUE(button->PicState1().isEmpty());
}

} // namespace

namespace {

void sendMouse(QWidget* box, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at(5, 5);
    // A press reports its button as held. Moves and releases report no held buttons, as Qt does
    // after a release.
    QMouseEvent event(type, at, box->mapToGlobal(at), button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(box, &event);
}

TEST_F(PreviewMouseTest, TheBoxesPassQtsMouseEventsToThePage)
{
    ctlButton* button = addSelectedButton(QStringLiteral("cmd_one"));
    auto page = pageWithFile(folder("themes"), 1);

    // Real Qt events sent to a box must reach the page with that box's face and style. A right
    // press must show the pressed face without applying a style.
    sendMouse(page->State1()[1], QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(faceInFront(*page, 1), 2);
    sendMouse(page->State2()[1], QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(faceInFront(*page, 1), 3);
    EXPECT_TRUE(button->PicState1().isEmpty());
    sendMouse(page->State3()[1], QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_EQ(faceInFront(*page, 1), 1);

    // A left press on style 3's normal face applies style 3 to the selected button.
    sendMouse(page->State1()[3], QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(button->theme_no(), 3);
}

} // namespace
