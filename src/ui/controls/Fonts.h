// The fonts that the pages' font names stand for on this desktop: "System" is the desktop's interface font,
// "SmallSystem" its small font.
#pragma once

#include <QFont>

namespace Fonts {

QFont System();
// Always smaller than System: the desktop's own small font where it names a smaller one, else System at
// four fifths of its size, the step desktops that name both put between them.
QFont SmallSystem();
QFont Bold(QFont font);

} // namespace Fonts
