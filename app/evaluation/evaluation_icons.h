#pragma once
// The two 21 × 21 pictures of the information band: a marked record (a white tick on
// green) and a discarded record (a white cross on red).
#include <QImage>

QImage MarkedRecordIcon();
QImage DiscardedRecordIcon();
