#pragma once
// Line 930 of the Croatian language file holds this word; a file without it is refused.
inline constexpr char kCroatianMarker[] = "dnevnik";
