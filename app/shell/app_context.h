#pragma once
// The long-lived objects of the program, created at start and kept to the end. The
// windows and the operations get them from here, passed explicitly, instead of reaching
// for globals.
#include <QString>

class Tdataparam1;
class LanguageTexts;
class dbfOXA;
class hakuj;
class IdentRegister;

struct AppContext {
    QString programFolder;              // ends with '/'
    Tdataparam1* config = nullptr;      // the configuration object
    LanguageTexts* texts = nullptr;
    dbfOXA* dataFile = nullptr;         // the data file with the current record buffer
    hakuj* linkFile = nullptr;
    // The identification register, made and opened by the register window Tident001.
    IdentRegister* identRegister = nullptr;
};
