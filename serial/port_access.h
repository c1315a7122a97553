// The model of the port access window ("Existing ComPort authorisation
// ..."): the list of the serial ports found with their access, the status
// text saying which ports it shows, and the enabled state of the two
// authorisation buttons. The window of the front end binds to it.
#pragma once

#include "base/list_model.h"
#include "base/signal.h"

#include <string>

namespace pk {

inline constexpr const char* statusAccessibleOnly = "Anzeige: freigeschaltete";
inline constexpr const char* statusAllPorts = "Anzeige: alle vorhandenen";

class PortAccessList : public ListModel {
  public:
    // Columns "ComPort-Name" (100), "tag" (110), "access" (70).
    enum Column { ColName = 0, ColTag = 1, ColAccess = 2 };

    PortAccessList();

    const std::string& status() const { return status_; }
    void setStatus(std::string text);

    // "Sel. Ports autorisieren" and "Sel. Ports unautorisieren" are usable
    // exactly while a row is selected.
    bool authorisationEnabled() const { return selectedCount() > 0; }

    // The result of the last access check: no port was found without access.
    bool allAccessible = true;

    Signal<> statusChanged;

  private:
    std::string status_ = statusAllPorts;
};

} // namespace pk
