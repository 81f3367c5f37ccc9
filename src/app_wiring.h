#pragma once

// Connects the layers at start-up: the hooks through which lower layers reach
// the session, analytics and screens above them, the route table, and where
// unobserved task failures are written. Safe to call more than once.
void wireServices();
