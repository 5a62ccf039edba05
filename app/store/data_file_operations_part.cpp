/*
 * Hooks two service callbacks up to one static entry point that prepares the data-file window and
 * starts an operation in it. Run sets the mode and selection on the window's operations object
 * before the window appears, because what follows reads them. Modes 1 and 4 are started here,
 * while the others are left to the modal window.
 */
#include "store/data_file_operations_part.h"

#include "store/uvod001_window.h"

#include "core/app_context.h"

#include <QCoreApplication>

DataFileOperationsPart::DataFileOperationsPart(AppContext& ctx) : ctx_(ctx)
{
    // The lambdas hold the context by reference, so it must outlive them.
    ctx.services.runDataFileOperation = [&ctx](int mode, int selection) { Run(ctx, mode, selection); };
    ctx.services.convertShownRecordToText = [&ctx] { Run(ctx, 1, 3); };
}

DataFileOperationsPart::~DataFileOperationsPart()
{
    ctx_.services.runDataFileOperation = nullptr;
    ctx_.services.convertShownRecordToText = nullptr;
}

void DataFileOperationsPart::Run(AppContext& ctx, int operationMode, int recordSelection)
{
    Tuvod001* w = ctx.windows.uvod001;
    if (!w || operationMode < 0 || operationMode > 4)
        return;
    DataFileOperations& ops = w->ops();
    ops.setRegister(ctx.identRegister);
    ops.OperationMode = std::uint8_t(operationMode);
    // The import and the deletion keep the selection they had.
    if (operationMode == 1 || operationMode == 2)
        ops.RecordSelection = std::uint8_t(recordSelection);
    switch (operationMode) {
    case 1:
    case 4:
        // A visible window gets no new show event from show(), so its preparation is called
        // directly.
        if (w->isVisible())
            w->FormShow(); // shown again: prepared for this operation
        w->show();
        w->raise();
        // Lets pending show and paint events be handled before the operation starts.
        QCoreApplication::processEvents();
        if (operationMode == 1)
            ops.ConvertDataFileToText();
        else
            ops.DeleteDiscardedRecords();
        break;
    default:
        // Modality takes effect only when a window is shown, so a visible one is hidden before
        // exec().
        if (w->isVisible())
            w->hide();
        w->exec();
        break;
    }
}
