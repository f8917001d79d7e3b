#pragma once
// Pictures of the tool buttons: the desktop's icon theme when it has the
// icon, else a small picture that comes with the program (never a letter).
#include <QIcon>
#include <QString>

namespace sb::shell {

// The theme's icon `name` with the bundled picture of that name as its
// fallback; a null icon when neither exists.
QIcon ToolIcon(const QString& name);
// The bundled picture alone (null when there is none), for tests and for
// desktops whose theme lacks the icon.
QIcon BundledToolIcon(const QString& name);

}  // namespace sb::shell
