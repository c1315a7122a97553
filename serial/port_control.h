// Opening, closing and changing ports, and the modem control lines.
//
// Ports are named by their slot index in the port table (which equals the
// slot's port number in the serial layer). Every port action is reported as
// a row of the list protocol; failures that need the user's attention are
// shown in message boxes (warning icon, OK button, title "Parlotek").
#pragma once

#include "app/app.h"
#include "serial/serial_port.h"

namespace pk {

// "Porteinstell. übernehmen": assigns the device page of the settings window
// to the chosen port, allocates its receive buffer and opens it.
void initialisePort(App& app);

// Opens the port of a slot index, or every initialised port for -1.
void openPort(App& app, int index);

// Closes the port of a port number, or every port for -1.
void closePort(App& app, int number);

// Makes another port current: source -1 for the program command
// `ChangePort` (its parameter is read from the program line being
// executed), otherwise the index of the clicked port index label.
void changePort(App& app, int source);

// The program window's port toggle for the current slot's port number.
void togglePortButton(App& app, int number);

// The parameter of the `OpenPort` / `ClosePort` line being executed: a port
// number 0..255, or -1 (all ports) for an empty or invalid parameter.
int portCommandParameter(App& app);

// The parameter of the `SetDTR` / `SetRTS` line being executed: 0, 1, or
// -1 (nothing to do) for an empty or invalid parameter.
int lineLevelParameter(App& app);

// Sets DTR or RTS of a slot's port from the line being executed.
void setLineCommand(App& app, int slot, LineSignal line);

} // namespace pk
