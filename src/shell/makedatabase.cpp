/*
 * Lets a person make a new readings database named from a first and last name. Both name boxes
 * keep only letters, made upper case: NameKeyFilter applies that rule to a single key and
 * FilterBox applies it to the whole text of a box, so Create builds FIRST_LAST.mdb. Create refuses
 * a file that already exists. If creation fails it reports the error and keeps the window open. If
 * creation succeeds it unloads the window and then announces the result. Cancel only unloads.
 */
#include "makedatabase.h"

#include "model/creation.h"

#include "platform/dao/dao.h"
#include "platform/forms/accessible.h"
#include "platform/forms/desktop.h"

#include <QFileInfo>

namespace tellora {

MakeDatabase::MakeDatabase()
    : Form(FormName)
{
    SetCaption("Create New Database");
    SetClientSize(7335, 3180);
    HelpContextID = 30;
    SetFormFont(forms::SansBold975);
    Layout({
        { &Label1, "Label1", "Enter the information below and click Create to make a new database.",
            { 120, 240, 7215, 255 }, 0 },
        { &Label2, "Label2", "First Name:", { 600, 720, 1215, 255 }, 1 },
        { &Label3, "Label3", "Last Name:", { 600, 1320, 1215, 255 }, 2 },
        { .control = &FirstName, .name = "FirstName", .rect = { 1920, 720, 4575, 375 }, .tab = 3, .label = &Label2 },
        { .control = &LastName, .name = "LastName", .rect = { 1920, 1320, 4575, 360 }, .tab = 4, .label = &Label3 },
        { &CreateDatabase, "CreateDatabase", "Create", { 1200, 2160, 1935, 615 }, 5 },
        { &CancelMake, "CancelMake", "Cancel", { 4200, 2160, 1935, 615 }, 6 },
    });
    FirstName.KeyPress = [this](int& k) { FirstName_KeyPress(k); };
    LastName.KeyPress = [this](int& k) { LastName_KeyPress(k); };
    FirstName.Change = [this] { FirstName_Change(); };
    LastName.Change = [this] { LastName_Change(); };
    CreateDatabase.Click = [this] { CreateDatabase_Click(); };
    CancelMake.Click = [this] { CancelMake_Click(); };
}

// Letters pass and are upper-cased, so 'b' becomes 'B'. Backspace (8) and delete (127) pass
// unchanged. Any other key becomes 0 with a beep, e.g. '5' or '-'.
void MakeDatabase::NameKeyFilter(int& keyAscii)
{
    const bool lower = keyAscii >= 'a' && keyAscii <= 'z';
    const bool upper = keyAscii >= 'A' && keyAscii <= 'Z';
    if (!lower && !upper && keyAscii != 8 && keyAscii != 127) {
        keyAscii = 0;
        forms::Beep();
    }
    if (lower) keyAscii = keyAscii - 'a' + 'A';
}

// Keeps only ASCII letters, upper-cased: "ab-c1" gives "ABC".
QString MakeDatabase::NameText(const QString& text)
{
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) out += c.toUpper();
    }
    return out;
}

void MakeDatabase::FilterBox(forms::TextBox& box)
{
    // Text can reach a box without being typed (pasted, dropped); it gets the
    // same rule, so that the file name is always LETTERS_LETTERS.mdb.
    const QString text = box.Text();
    const QString clean = NameText(text);
    if (clean == text) return;
    const int cursor = box.cursorPosition();
    // Counts the characters dropped to the left of the cursor; upper-casing drops none. For "ab1c"
    // with the cursor after '1', NameText("ab1") is "AB", so one character is dropped and the
    // cursor moves from 3 to 2.
    const int removedBefore = cursor - NameText(text.left(cursor)).size();
    // Beeps only when characters were dropped, not when only the case changed.
    if (clean.size() != text.size()) forms::Beep();
    box.SetText(clean); // runs Change again, which finds nothing left to do
    box.setCursorPosition(std::max(0, cursor - removedBefore));
}

void MakeDatabase::Form_Load()
{
    CentreOnScreen();
    Show();
    FirstName.setFocus();
}

void MakeDatabase::CreateDatabase_Click()
{
    const QString fileName = FirstName.Text() + "_" + LastName.Text() + ".mdb";
    // The name has no directory, so the check looks in the current working directory. An existing
    // file is never overwritten.
    if (QFileInfo(fileName).isFile()) {
        forms::Beep();
        forms::MsgBox("That database already exists. Change the first or last name or both to create a new database.");
        return;
    }
    try {
        CreateReadingsDatabase(fileName);
    } catch (const dao::Error& e) {
        // The creation removed its partial file; the names stay for another try.
        forms::MsgBox(QStringLiteral("The database %1 could not be created.  %2")
                          .arg(fileName, QString::fromStdString(e.Description())),
            forms::Buttons::OK, forms::Icon::Exclamation);
        return;
    }
    Unload();
    // Heard in the window the person goes back to (the start panel), which a
    // screen reader reads again first.
    forms::AnnounceResult(QStringLiteral("The database %1 was created.").arg(fileName));
}

void MakeDatabase::CancelMake_Click()
{
    Unload();
}

} // namespace tellora
