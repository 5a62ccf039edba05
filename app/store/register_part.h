#pragma once
// The identification register inside the program: made once the long-lived windows
// exist, it plugs the register window's pages, the purge, the merge and the rename of an
// identification in the data file into AppContext::services, and unplugs them when it
// goes.
struct AppContext;

class RegisterPart {
public:
    explicit RegisterPart(AppContext& ctx);
    ~RegisterPart();
    RegisterPart(const RegisterPart&) = delete;
    RegisterPart& operator=(const RegisterPart&) = delete;

private:
    AppContext& ctx_;
};
