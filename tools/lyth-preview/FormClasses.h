// The form classes lyth-preview can show, and how it makes the form of a form file.
#pragma once

#include <string>
#include <vector>

#include "lyth/platform/framework/Forms.h"
#include "tools/lyth-preview/FormSource.h"

namespace lyth::preview {

// Registers every class a form file may name: the Lyth components, the platform's controls and
// the demo's TMainForm (any number of calls).
void RegisterPreviewClasses();

// Makes the application's form of Source's class, as a program carrying Source as its form
// resource would (Application->CreateForm: the form reads the text, then OnCreate runs; the
// first form is the main form), and returns it, hidden. The root class (TFormSource's, which is
// TForm for a class the tool does not know) must be TForm or the demo's TMainForm; a text that
// names no class is read into a TForm, so that the reader reports what is wrong. Raises EFormError
// naming Source's file, line and column; another error of the form's own code passes through. A
// form that fails stays with the application until its Reset (then call ForgetPreviewForms).
TForm* CreatePreviewForm(const TFormSource& Source);

// Reads Source into a scratch form of its class that no one sees and frees it again: raises the
// EFormError CreatePreviewForm would raise for the text, without touching the forms on the
// screen (OnCreate does not run, so its own errors show only when the form is made). Pictures,
// when given, receives every picture file the text names, also when reading it fails.
void CheckPreviewForm(const TFormSource& Source, std::vector<std::string>* Pictures = nullptr);

// Clears the form references CreatePreviewForm set (the demo's MainForm), after
// Application->Reset has freed the forms.
void ForgetPreviewForms();

}  // namespace lyth::preview
