// An edit control that follows a mask: a fixed-length text whose literal
// positions the user cannot change and whose other positions each accept
// one character of a class (digit, letter, hex digit...). Unfilled
// positions show the prompt character. The caret keeps to editable
// positions, typing inserts (or overtypes) and shifts, the clipboard gets
// only the editable characters, and one undo toggles with its redo. With
// the mask off, an empty mask or a read-only edit it is a plain edit.
#pragma once

#include "platform/mfc/controls/CEdit.h"

#include <string>

namespace VNT {

class CSTMaskEdit : public win::CEdit {
    DECLARE_DYNAMIC(CSTMaskEdit)
public:
    // Longer masks are refused.
    static constexpr std::size_t kMaxMaskLength = 1024;

    CSTMaskEdit() = default;

    // FALSE (nothing changed) for a mask longer than kMaxMaskLength or a
    // literal of another length. A default text of another length than the
    // literal is poured into its editable positions.
    virtual win::BOOL SetEditMask(const char* mask, const char* literal, const char* defaultText = nullptr);
    virtual win::BOOL CanInsertChar(char& ch, int pos);
    virtual win::BOOL CheckChar(char& ch, int pos);
    virtual win::BOOL IsPrintableChar(char ch);
    virtual win::BOOL IsAlphaChar(char ch);
    // Told when the caret is not on an editable position, and when a
    // character does not fit the mask; nothing changes either way.
    virtual void NotifyPosNotInRange() {}
    virtual void NotifyInvalidCharacter(char, char) {}

    void SetPromptChar(char ch, win::BOOL update = win::TRUE);
    char GetPromptChar() const { return m_chPrompt; }
    void SetUseMask(win::BOOL use) { m_bUseMask = use; }
    void SetOverType(win::BOOL overType) { m_bOverType = overType; }
    win::BOOL GetOverType() const { return m_bOverType; }
    std::string GetMaskedText(int start = 0, int end = -1) const;
    win::BOOL IsModified() const { return m_bModified; }
    win::BOOL IsMaskInForce() const;

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    win::BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;

protected:
    void OnChar(char ch);
    void OnKeyDown(int key);
    void OnSetFocus();
    void OnCopy();
    void OnCut();
    void OnClear();
    void OnPaste();
    void OnUndo();
    void OnSelectAll();
    void Update(win::BOOL forced);

    int m_nStartChar = 0;
    int m_nEndChar = 0;
    win::BOOL m_bUseMask = win::TRUE;
    win::BOOL m_bOverType = win::FALSE;
    win::BOOL m_bRedo = win::FALSE;
    win::BOOL m_bModified = win::FALSE;
    char m_chPrompt = '_';
    std::string m_strMask;
    std::string m_strDefault;
    std::string m_strUndoBuffer;
    std::string m_strRedoBuffer;
    std::string m_strWindowText;
    std::string m_strLiteral;
    win::BOOL m_bLastUpdateForced = win::TRUE;

private:
    int length() const { return static_cast<int>(m_strLiteral.size()); }
    bool isEditable(int pos) const { return pos >= 0 && pos < length() && m_strLiteral[pos] == m_chPrompt; }
    std::string windowText() const;
    void correctLength();
    void readText();
    win::BOOL AdjustMaskPos(int& pos, bool forward) const;
    void RefreshSelection(bool adjust);
    void FormatText(const std::string& text, int pos, bool update);
    void DeleteSelection();
    void InsertCharAt(int pos, char ch);
    void ProcessChar(char ch);
    void PasteText(const std::string& text);
};

}  // namespace VNT
