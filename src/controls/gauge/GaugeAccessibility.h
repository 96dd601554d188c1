#pragma once

class VistaProg;

// What assistive technology (a screen reader, through AT-SPI) learns of a gauge: a
// progress bar whose name is the label that names it (the label whose buddy it is)
// and whose value is the figure the gauge moves to, from Min to Max.
namespace GaugeAccessibility {

// Teaches Qt's accessibility our gauge; once per process, from the first gauge made.
void install();

// Tells a listening assistive technology that the gauge's value is now value. A
// gauge calls it when its host sets a new value (once a second on the main window),
// never from its animation; with nobody listening it costs one check.
void announceValue(VistaProg* gauge, int value);

} // namespace GaugeAccessibility
