#pragma once
/* The file call recorder (file_call_recorder.c) of a program that links it. */
#ifdef __cplusplus
extern "C" {
#endif

/* Puts a mark of the program into the log between the file calls around it (nothing
 * without a log). The power-cut tests mark there what an operation has reported done. */
void oxaFileCallMark(const char* text);

#ifdef __cplusplus
}
#endif
