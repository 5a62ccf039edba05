#include "shell/shell_part.h"

#include "core/app_context.h"
#include "shell/para1_window.h"

#include <QPointer>

ShellPart::ShellPart(AppContext& ctx, QWidget* mainWindow) : ctx_(ctx)
{
    QPointer<QWidget> owner(mainWindow);
    ctx_.services.showParameters = [&ctx, owner] { ShowParameterWindow(ctx, owner); };
}

ShellPart::~ShellPart() { ctx_.services.showParameters = {}; }
