#pragma once

#include <QString>
#include <vector>

// What systemd's convention for desktop environments puts in the name of an
// application's unit:
//   app-<launcher>-<app id>-<random>.scope    app-<app id>-<random>.scope
//   app-<launcher>-<app id>@<random>.service  app-<app id>@<random>.service
//   app-<launcher>-<app id>.service           app-<app id>.service (and .scope)
// with each "-" inside the app id written as "\x2d" (any \xNN escape is undone).
namespace UnitName {

// The unit's app id; for a unit outside the convention ("dbus.service") its name
// without the type suffix, unescaped. Empty for a name that is not a unit.
QString appId(const QString& unit);

// "\x2d" → "-" and every other \xNN escape to its byte (UTF-8).
QString unescape(const QString& text);

// The units in the cgroup folder appSlice and in the slices below it (four deep at
// most), as paths relative to it ("app-x.scope", "app-graphical.slice/app-y.scope"),
// in the order of their names.
std::vector<QString> unitsBelow(const QString& appSlice);

} // namespace UnitName
