#include "url_launcher.h"

#include "moc_url_launcher.cpp"
