#pragma once
// The browser sign-in page of the stand-in: "GET /signin?code=…" deciphers
// the client's request, checks it and sends the browser back to the client's
// callback with a fresh base token. Test controls under
// "/__sandbox/signInPage" choose what the page does.

class SandboxRouter;

void addSignInPageRoutes(SandboxRouter &router);
