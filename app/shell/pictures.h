#pragma once
// The program's own pictures, drawn when they are needed: the language logos of the
// main window, its command-line marker and the start pictures.
#include <QPixmap>
#include <QSize>

inline constexpr QSize kLogoSize(128, 80);
inline constexpr QSize kMarkerSize(24, 24);
inline constexpr QSize kStartPictureSize(301, 149);

// Logo of the main window for language 0 (Czech), 1 (English) or 2 (Croatian).
QPixmap LanguageLogo(int language);
// The small picture shown while a command-line option is in force.
QPixmap CommandLineMarker();
// The start picture of a language.
QPixmap StartPicture(int language);
