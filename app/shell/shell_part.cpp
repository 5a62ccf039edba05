/*
 * Fills two slots of ctx.services with lambdas that open the shell's windows and empties them
 * again on destruction. The lambdas keep a reference to ctx, which must therefore outlive them.
 */
#include "shell/shell_part.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "shell/para1_window.h"
#include "store/soubodat01_window.h"

#include <QPointer>

ShellPart::ShellPart(AppContext& ctx, QWidget* mainWindow) : ctx_(ctx)
{
    // Becomes null if the main window goes first, so the lambdas never pass on a dangling owner.
    QPointer<QWidget> owner(mainWindow);
    ctx_.services.showParameters = [&ctx, owner] { ShowParameterWindow(ctx, owner); };
    ctx_.services.showDataFileList = [&ctx, owner] {
        if (!ctx.config)
            return;
        auto* soubodat01 = new TSoubodat01(*ctx.config, owner);
        soubodat01->setAttribute(Qt::WA_DeleteOnClose);
        soubodat01->exec();
    };
}

ShellPart::~ShellPart()
{
    ctx_.services.showParameters = {};
    ctx_.services.showDataFileList = {};
}
