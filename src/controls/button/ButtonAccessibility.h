#pragma once

class ctlButton;

// What assistive technology (a screen reader, through AT-SPI) learns of a skinned
// button: a push button named by its caption that its press action clicks, as
// Qt's own buttons do.
namespace ButtonAccessibility {

// Teaches Qt's accessibility our button; once per process, from the first button made.
void install();

// Tells a listening assistive technology that the button's name (its caption) changed.
void announceName(ctlButton* button);

} // namespace ButtonAccessibility
