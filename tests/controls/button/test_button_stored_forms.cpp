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
        EXPECT_TRUE(button->Skin_Cords().startsWith(QStringLiteral("%1,%2,").arg(c.size.width() * 15).arg(375)))
            << c.button;
        EXPECT_NE(button->PicState1(), button->PicState3()) << c.button;
    }
}
