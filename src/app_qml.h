#pragma once
class QQmlEngine;

// Makes the client's services reachable from QML as singletons of module "Trevo".
void registerQmlServices();
