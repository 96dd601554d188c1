/*
 * Loads the program's stored forms and checks their buttons after ReadProperties: each of the
 * three faces matches the button's pixel size, and the skin coordinates start with that size in
 * twips. The second test loads the main window form twice, once with all faces decoded and once
 * with the hover and pressed faces left packed. Both buttons must draw identical surfaces in every
 * state, and the packed faces end up decoded after they are first drawn.
 */
#include "ButtonTestSupport.h"

#include "platform/forms/FormDefinition.h"

// The buttons of the program's two windows carry faces of their own size.
TEST_F(ButtonTest, StoredFormsHoldFacesAtEachButtonsSize)
{
    const struct {
        const char* form;
        const char* button;
        QSize size;
    } cases[] = {
        {"frmindex", "cmd_configuracion", {249, 25}},
        {"frmindex", "cmd_acercade", {253, 25}},
        {"frmindex", "cmd_optimizar", {129, 25}},
        {"frmconfig", "cmd_aceptar", {105, 25}},
    };
    for (const auto& c : cases) {
        QString error;
        const auto form =
            platform::FormDefinition::load(QStringLiteral(KESTRO_SOURCE_DIR "/forms/%1.kfm").arg(c.form), &error);
        ASSERT_TRUE(form) << error.toStdString();
        const auto* control = form->control(c.button);
        ASSERT_TRUE(control) << c.button;
        auto button = makeButton(c.size.width(), c.size.height(), c.button);
        button->ReadProperties(control->properties);
        for (const platform::Picture* face : {&button->PicState1(), &button->PicState2(), &button->PicState3()})
            EXPECT_EQ(face->image().size(), c.size) << c.button;
        // The coordinates begin with the width and height at 15 twips per pixel; for example, 249
        // pixels give 3735 and the 25-pixel height gives 375.
        EXPECT_TRUE(button->Skin_Cords().startsWith(QStringLiteral("%1,%2,").arg(c.size.width() * 15).arg(375)))
            << c.button;
        // The normal and pressed faces must differ, so a form storing one picture for every state
        // fails.
        EXPECT_NE(button->PicState1(), button->PicState3()) << c.button;
    }
}

// The main window's load keeps its buttons' hover and pressed faces as PNG data,
// checked by their header: each is decoded when first shown, looks as the face
// decoded at the load looks, and stays decoded in the button.
TEST_F(ButtonTest, FacesDecodedWhenFirstShownLookAsDecodedAtTheLoad)
{
    const QString path = QStringLiteral(KESTRO_SOURCE_DIR "/forms/frmindex.kfm");
    QString error;
    const auto eager = platform::FormDefinition::load(path, &error, platform::FormDefinition::DecodedPixels::Keep);
    ASSERT_TRUE(eager) << error.toStdString();
    // facesShownLater() is passed to the loader so that the hover and pressed faces stay packed
    // until they are drawn.
    const auto later = platform::FormDefinition::load(path, &error, platform::FormDefinition::DecodedPixels::Keep,
                                                      ctlButton::facesShownLater());
    ASSERT_TRUE(later) << error.toStdString();
    for (const char* name : {"cmd_configuracion", "cmd_acercade", "cmd_optimizar"}) {
        SCOPED_TRACE(name);
        // The pixel size is the stored placement in twips divided by 15.
        const QSize size = eager->control(name)->placeTwips.size() / 15;
        auto decodedAtLoad = makeButton(size.width(), size.height(), name);
        decodedAtLoad->ReadProperties(eager->control(name)->properties);
        auto decodedWhenShown = makeButton(size.width(), size.height(), name);
        decodedWhenShown->ReadProperties(later->control(name)->properties);
        EXPECT_FALSE(decodedWhenShown->PicState1().isPacked());
        EXPECT_TRUE(decodedWhenShown->PicState2().isPacked());
        EXPECT_TRUE(decodedWhenShown->PicState3().isPacked());
        // State 0 is drawn again last to check that the normal face still matches after the packed
        // faces have been decoded.
        for (const int state : {0, 1, 2, 0}) {
            decodedAtLoad->Draw(state == 2, state);
            decodedWhenShown->Draw(state == 2, state);
            EXPECT_EQ(decodedWhenShown->surface().image(), decodedAtLoad->surface().image()) << state;
        }
        // Drawing states 1 and 2 decoded these faces, and the button keeps them decoded.
        EXPECT_FALSE(decodedWhenShown->PicState2().isPacked());
        EXPECT_FALSE(decodedWhenShown->PicState3().isPacked());
    }
}
