#pragma once
// The data-file operations of the program: made by the program block after the
// long-lived windows, it plugs the main window's data-file items (text conversion,
// export, import, deleting the discarded records) and the evaluation windows' text
// conversion of the shown record into AppServices, and unplugs them when it goes.
struct AppContext;

class DataFileOperationsPart {
public:
    explicit DataFileOperationsPart(AppContext& ctx);
    ~DataFileOperationsPart();
    DataFileOperationsPart(const DataFileOperationsPart&) = delete;
    DataFileOperationsPart& operator=(const DataFileOperationsPart&) = delete;

    // The data-file window in an operation mode: export and import modal, the text
    // conversion and the deletion shown, then run (the window stays with its result).
    static void Run(AppContext& ctx, int operationMode, int recordSelection);

private:
    AppContext& ctx_;
};
