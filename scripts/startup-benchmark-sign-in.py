#!/usr/bin/env python3
"""Signs the startup benchmark's HOME in at the demo peers, as the app's
browser sign-in would: the authorization code flow with PKCE against the
demo sign-in provider, whose page is approved at once. The tokens go where a
session of an earlier app version lay, in the app's preferences; the app
moves them into its credential store on its next start.

Usage: startup-benchmark-sign-in.py BACKEND_URL PREFERENCES_FILE
"""
import base64
import hashlib
import http.client
import json
import secrets
import sys
import urllib.parse
import urllib.request


def main() -> int:
    backend, preferences = sys.argv[1], sys.argv[2]
    with urllib.request.urlopen(backend + "/auth/oidc/config?native=1", timeout=10) as answer:
        config = json.load(answer)
    verifier = secrets.token_urlsafe(48)
    challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
    redirect = "http://127.0.0.1:9/auth/callback"
    query = urllib.parse.urlencode({
        "client_id": config["clientId"], "response_type": "code", "redirect_uri": redirect,
        "scope": config.get("scope", "openid"), "code_challenge": challenge,
        "code_challenge_method": "S256", "state": secrets.token_urlsafe(16), "consent": "approve"})
    authorize = urllib.parse.urlsplit(config["authorizeUrl"])
    connection = http.client.HTTPConnection(authorize.hostname, authorize.port, timeout=10)
    connection.request("GET", authorize.path + "?" + query)
    answer = connection.getresponse()
    location = answer.getheader("Location") or ""
    code = urllib.parse.parse_qs(urllib.parse.urlsplit(location).query).get("code", [""])[0]
    if answer.status != 302 or not code:
        print("the sign-in provider gave no code", file=sys.stderr)
        return 1
    form = urllib.parse.urlencode({
        "grant_type": "authorization_code", "client_id": config["clientId"], "code": code,
        "redirect_uri": redirect, "code_verifier": verifier}).encode()
    request = urllib.request.Request(config["tokenUrl"], data=form,
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
    with urllib.request.urlopen(request, timeout=10) as answer:
        tokens = json.load(answer)
    lines = ["[General]",
             "corvane_access_token=" + tokens["access_token"],
             "corvane_refresh_token=" + tokens.get("refresh_token", ""),
             "corvane_oidc_id_token=" + tokens.get("id_token", ""),
             "corvane_session_type=oidc"]
    with open(preferences, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
