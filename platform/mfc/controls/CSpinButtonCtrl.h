// The framework's up-down control: a CWnd over UPDOWN_CLASS whose members
// send the UDM_ messages.
#pragma once

#include "platform/comctl/updown/UpDownMessages.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() = default;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;  // HIWORD non-zero when the buddy's text is no number
    int SetPos32(int pos);
    int GetPos32(BOOL* error = nullptr) const;
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
    BOOL SetAccel(int count, UDACCEL* table);
    UINT GetAccel(int count, UDACCEL* table) const;
    int SetBase(int base);
    UINT GetBase() const;
};

}  // namespace win
