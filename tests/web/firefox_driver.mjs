// Debian's firefox-esr, headless, driven over WebDriver BiDi by the few commands the figures need
// (node 20 needs --experimental-websocket for its WebSocket).
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const firefoxPath = "/usr/bin/firefox-esr";
export const haveFirefox = () => existsSync(firefoxPath);

// {send(method, params), close()}: a browser with its own profile, removed when it is closed.
export async function launchFirefox() {
  const profile = mkdtempSync(join(tmpdir(), "lavalamp-firefox-"));
  const browser = spawn(firefoxPath, ["--headless", "--no-remote", "--profile", profile,
    "--remote-debugging-port", "0", "about:blank"], { stdio: ["ignore", "ignore", "pipe"] });
  const ended = new Promise((resolve) => browser.on("exit", resolve));
  const close = async () => {
    socket?.close();
    browser.kill();
    await ended;
    rmSync(profile, { recursive: true, force: true });
  };
  let socket;
  try {
    const address = await new Promise((resolve, reject) => {
      let said = "";
      browser.stderr.on("data", (chunk) => {
        said += chunk;
        const listening = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(said);
        if (listening) resolve(listening[1]);
      });
      browser.on("exit", () => reject(new Error(`firefox-esr ended: ${said}`)));
    });
    socket = new WebSocket(`${address}/session`);
    await new Promise((resolve, reject) => {
      socket.addEventListener("open", resolve);
      socket.addEventListener("error", reject);
    });
  } catch (error) {
    await close();
    throw error;
  }
  const answers = new Map();
  let sequence = 0;
  socket.addEventListener("message", (event) => {
    const message = JSON.parse(event.data);
    answers.get(message.id)?.(message);
    answers.delete(message.id);
  });
  const send = (method, params) =>
    new Promise((resolve, reject) => {
      const id = ++sequence;
      answers.set(id, (message) =>
        message.type === "success" ? resolve(message.result) : reject(new Error(JSON.stringify(message))));
      socket.send(JSON.stringify({ id, method, params }));
    });
  await send("session.new", { capabilities: {} });
  return { send, close };
}
