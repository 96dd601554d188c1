#pragma once

// What assistive technology (a screen reader, through AT-SPI) learns of the details
// window's own widgets: the history plot is a chart named as the window names it,
// whose description says the newest figures; the splitter's handles are separators.
namespace DetailsAccessibility {

// Teaches Qt's accessibility these widgets; once per process.
void install();

} // namespace DetailsAccessibility
