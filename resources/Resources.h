// The installer's embedded, read-only resources.
#pragma once
