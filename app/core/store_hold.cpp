#include "core/store_hold.h"

#include "core/language_texts.h"
#include "core/message_box.h"
#include "platform/log.h"

namespace {

bool held = false;
QString holder;

QString plainName(const QString& caption) { return QString(caption).remove(QLatin1Char('&')).trimmed(); }

void refuse(const QString& command)
{
    platform::logLine(QStringLiteral("%1 refused: %2 works on the data file and the register").arg(plainName(command), holder));
    ShowMessageBox(lt(1460) + QLatin1Char('\n') + holder + QLatin1Char('\n') + lt(1461), platform::mkWarning,
                   platform::mbOK);
}

} // namespace

StoreHold::StoreHold(const QString& operation)
{
    if (held) {
        refuse(operation);
        return;
    }
    held = true;
    holder = plainName(operation);
    taken_ = true;
}

StoreHold::~StoreHold()
{
    if (!taken_)
        return;
    held = false;
    holder.clear();
}

QString StoreHold::RunningOperation() { return holder; }

bool StoreHold::FreeOrRefuse(const QString& command)
{
    if (!held)
        return true;
    refuse(command);
    return false;
}
