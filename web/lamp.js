// The page's front end for the WebAssembly build (lavalamp.js, lavalamp.wasm): the emulated PC's
// console as an 80 x 25 text screen, its mode 13h screen on a canvas, the keys, the link and the
// screenshot. The module calls the `page` object below (src/host/browser/page_bridge.cpp); the
// program runs on this page's one thread and hands it back at every wait.
//
// The address can fix a run: ?time=SECONDS powers the PC on at that calendar second (as
// lavalamp-capture --time), ?points=N&bandwidth=B are typed into the dialogue as a user would.
"use strict";

(() => {
  const screenWidth = 320;
  const screenHeight = 200;
  const textColumns = 80;
  const textRows = 25;
  const maxLineLength = 127; // DOS hands over a console line of at most 127 characters

  const elements = {
    screen: document.getElementById("screen"),
    console: document.getElementById("console"),
    picture: document.getElementById("picture"),
    typing: document.getElementById("typing"),
    fullscreen: document.getElementById("fullscreen"),
    screenshot: document.getElementById("screenshot"),
    copyLink: document.getElementById("copy-link"),
    link: document.getElementById("link"),
    again: document.getElementById("again"),
    status: document.getElementById("status"),
    notice: document.getElementById("notice"),
  };

  // What the tests and the curious can read: when things happened (performance.now(), ms).
  const stats = {
    loadedAt: null,        // the module compiled and ready
    secondAnswerAt: null,  // the dialogue's last line handed to the program
    graphicsAt: null,      // mode 13h
    firstRowAt: null,      // a frame with the field's first row whole
    pictureAt: null,       // the first frame of the rotation: the field whole
    presents: 0,
    draws: 0,
    exitStatus: null,
  };

  // --- the address ------------------------------------------------------------------------

  const query = new URLSearchParams(location.search);
  // A typed answer: one line of printable ASCII, as the keyboard would give it.
  const asTyped = (value) =>
    value === null ? null : value.replace(/[^\x20-\x7e]/g, "").slice(0, maxLineLength);
  const scriptedAnswers = [asTyped(query.get("points")), asTyped(query.get("bandwidth"))];
  while (scriptedAnswers.length && scriptedAnswers[scriptedAnswers.length - 1] === null) {
    scriptedAnswers.pop();
  }
  // The seconds lavalamp-capture --time takes: 0 to the program's 32-bit clock's last.
  const maxTime = 2147483647;
  const timeParameter = query.get("time");
  let calendarSecond = Math.floor(Date.now() / 1000);
  if (timeParameter !== null) {
    if (/^-?\d+$/.test(timeParameter) && BigInt(timeParameter) >= 0n &&
        BigInt(timeParameter) <= BigInt(maxTime)) {
      calendarSecond = Number(timeParameter);
    } else {
      setNotice(`?time= takes whole seconds since 1970, 0 to ${maxTime}; the clock's time is used`);
    }
  }

  // The status tells what the page is doing; a notice about the address stands beside it.
  function setStatus(text) {
    elements.status.textContent = text;
  }
  function setNotice(text) {
    elements.notice.textContent = text;
    elements.notice.hidden = false;
  }

  // --- the text screen --------------------------------------------------------------------

  // 80 x 25 characters; the cursor where the next character goes. A line feed is a new line, as
  // the terminal shows the program's line breaks; text past the bottom row scrolls up.
  const text = {
    rows: [""],
    column: 0,

    clear() {
      this.rows = [""];
      this.column = 0;
    },
    put(character) {
      if (character === "\n") {
        this.newLine();
      } else if (character === "\r") {
        this.column = 0;
      } else if (character === "\b") {
        this.column = Math.max(0, this.column - 1);
      } else if (character === "\t") {
        const next = Math.min(textColumns, (Math.floor(this.column / 8) + 1) * 8);
        while (this.column < next) this.put(" ");
      } else if (character >= " ") {
        if (this.column === textColumns) this.newLine();
        const row = this.rows[this.rows.length - 1].padEnd(this.column, " ");
        this.rows[this.rows.length - 1] =
          row.slice(0, this.column) + character + row.slice(this.column + 1);
        this.column += 1;
      }
    },
    newLine() {
      this.rows.push("");
      this.column = 0;
      if (this.rows.length > textRows) this.rows.shift();
    },
    write(string) {
      for (const character of string) this.put(character);
      render();
    },
  };

  function render() {
    const rows = text.rows.slice();
    const last = rows.length - 1;
    const line = rows[last].padEnd(text.column + 1, " ");
    elements.console.textContent = "";
    elements.console.append(rows.slice(0, last).concat(line.slice(0, text.column)).join("\n"));
    if (dialogue.waiting && !ended) {
      const cursor = document.createElement("span");
      cursor.className = "cursor";
      cursor.textContent = line[text.column];
      elements.console.append(cursor, line.slice(text.column + 1));
    } else {
      elements.console.append(line.slice(text.column));
    }
  }

  // --- the dialogue: lines typed for the program --------------------------------------------

  const dialogue = {
    waiting: null,  // {size, resolve} while the program waits for a line
    editing: "",    // the line being typed, echoed as typed
    left: new Uint8Array(0),  // what the program's last read did not take of a line
    answers: [],    // the lines handed to the program, for the link

    read(size) {
      if (this.left.length > 0) return Promise.resolve(this.take(size));
      return new Promise((resolve) => {
        this.waiting = { size, resolve };
        const answer = scriptedAnswers[this.answers.length];
        if (answer !== undefined && answer !== null) {
          for (const character of answer) this.type(character);
          this.enter();
        } else {
          render();
          focusTyping();
        }
      });
    },
    take(size) {
      const part = this.left.slice(0, size);
      this.left = this.left.slice(part.length);
      return part;
    },
    type(character) {
      if (!this.waiting || this.editing.length >= maxLineLength) return;
      this.editing += character;
      text.write(character);
    },
    erase() {
      if (!this.waiting || this.editing.length === 0) return;
      this.editing = this.editing.slice(0, -1);
      text.write("\b \b");
    },
    enter() {
      if (!this.waiting) return;
      const line = this.editing;
      this.editing = "";
      text.write("\n");
      this.answers.push(line);
      this.left = Uint8Array.from(line + "\n", (c) => c.charCodeAt(0));
      const { size, resolve } = this.waiting;
      this.waiting = null;
      stats.secondAnswerAt = performance.now();
      render();
      resolve(this.take(size));
    },
  };

  function focusTyping() {
    if (document.activeElement !== elements.typing) elements.typing.focus({ preventScroll: true });
  }

  // --- the mode 13h screen ----------------------------------------------------------------

  // The frame as the module last presented it, and the canvas it is put on at 320 x 200. The
  // picture canvas holds it at whole multiples across and down, nearest neighbour; the page
  // shows that canvas at the largest 4:3 that fits, smoothly: the last step only ever shrinks,
  // by less than one emulated pixel, so every edge stays sharp.
  const frame = new ImageData(screenWidth, screenHeight);
  const frameCanvas = document.createElement("canvas");
  frameCanvas.width = screenWidth;
  frameCanvas.height = screenHeight;
  const frameContext = frameCanvas.getContext("2d");
  const pictureContext = elements.picture.getContext("2d", { alpha: false });
  let graphics = false;
  let haveFrame = false;
  // The rows [begin, end) of the frame not yet drawn on the picture canvas.
  const dirty = { begin: 0, end: 0 };
  function markDirty(begin, end) {
    if (dirty.begin >= dirty.end) {
      dirty.begin = begin;
      dirty.end = end;
    } else {
      dirty.begin = Math.min(dirty.begin, begin);
      dirty.end = Math.max(dirty.end, end);
    }
  }
  let drawRequested = false;
  let ended = false;

  function requestDraw() {
    if (drawRequested) return;
    drawRequested = true;
    requestAnimationFrame(draw);
  }

  function draw() {
    drawRequested = false;
    if (!graphics || dirty.begin >= dirty.end) return;
    // Only the rows that changed: whole multiples down, so they meet their neighbours exactly.
    const { begin, end } = dirty;
    dirty.end = dirty.begin;
    const down = elements.picture.height / screenHeight;
    frameContext.putImageData(frame, 0, 0, 0, begin, screenWidth, end - begin);
    pictureContext.imageSmoothingEnabled = false;
    pictureContext.drawImage(frameCanvas, 0, begin, screenWidth, end - begin,
      0, begin * down, elements.picture.width, (end - begin) * down);
    stats.draws += 1;
  }

  // The largest 4:3 rectangle in the screen's area, in CSS pixels.
  function layout() {
    const area = elements.screen.getBoundingClientRect();
    let width = area.width;
    let height = area.height;
    if (width * 3 <= height * 4) {
      height = (width * 3) / 4;
    } else {
      width = (height * 4) / 3;
    }
    width = Math.max(1, Math.floor(width));
    height = Math.max(1, Math.floor(height));

    const ratio = window.devicePixelRatio || 1;
    const across = Math.max(1, Math.ceil((width * ratio) / screenWidth));
    const down = Math.max(1, Math.ceil((height * ratio) / screenHeight));
    const picture = elements.picture;
    picture.style.width = `${width}px`;
    picture.style.height = `${height}px`;
    if (picture.width !== across * screenWidth || picture.height !== down * screenHeight) {
      picture.width = across * screenWidth;
      picture.height = down * screenHeight;
      if (haveFrame) markDirty(0, screenHeight);
      requestDraw();
    }

    // Whole pixels from the area's corner: the picture's pixels fall on the display's.
    const left = `${Math.floor((area.width - width) / 2)}px`;
    const top = `${Math.floor((area.height - height) / 2)}px`;
    picture.style.left = left;
    picture.style.top = top;

    const consoleStyle = elements.console.style;
    consoleStyle.left = left;
    consoleStyle.top = top;
    consoleStyle.width = `${width}px`;
    consoleStyle.height = `${height}px`;
    consoleStyle.fontSize = `${width / (textColumns * 0.6)}px`;
    consoleStyle.lineHeight = `${height / textRows}px`;
  }

  function showGraphics(on) {
    graphics = on;
    elements.picture.hidden = !on;
    elements.console.hidden = on;
    elements.screenshot.disabled = !on;
    if (on) {
      if (haveFrame) markDirty(0, screenHeight);
      requestDraw();
    }
  }

  // --- the link to this lamp ----------------------------------------------------------------

  function offerLink(second) {
    if (second < 0 || dialogue.answers.length === 0) return;
    const parameters = new URLSearchParams();
    parameters.set("time", String(second));
    parameters.set("points", dialogue.answers[0]);
    if (dialogue.answers.length > 1) parameters.set("bandwidth", dialogue.answers[1]);
    const url = `${location.origin}${location.pathname}?${parameters}`;
    elements.link.href = url;
    elements.link.textContent = url;
    elements.link.hidden = false;
    elements.copyLink.hidden = false;
  }

  async function copyLink() {
    const url = elements.link.href;
    try {
      await navigator.clipboard.writeText(url);
    } catch {
      // No clipboard for this page (not a secure context): select the link for a manual copy.
      const selection = window.getSelection();
      const range = document.createRange();
      range.selectNodeContents(elements.link);
      selection.removeAllRanges();
      selection.addRange(range);
      setNotice("Press Ctrl+C to copy the selected link");
      return;
    }
    setNotice("Link copied");
  }

  // --- the screenshot: the frame at 5 x 6, 1600 x 1200, as the window's Ctrl+F5 -------------

  let screenshots = 0;
  function saveScreenshot() {
    if (!haveFrame) return;
    const canvas = document.createElement("canvas");
    canvas.width = screenWidth * 5;
    canvas.height = screenHeight * 6;
    const context = canvas.getContext("2d");
    frameContext.putImageData(frame, 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(frameCanvas, 0, 0, canvas.width, canvas.height);
    canvas.toBlob((blob) => {
      screenshots += 1;
      const name = `lavalamp-${String(screenshots).padStart(4, "0")}.png`;
      const anchor = document.createElement("a");
      anchor.href = URL.createObjectURL(blob);
      anchor.download = name;
      anchor.click();
      setTimeout(() => URL.revokeObjectURL(anchor.href), 10000);
      setStatus(`Saved ${name}`);
    }, "image/png");
  }

  // --- fullscreen -------------------------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (elements.screen.requestFullscreen) {
      elements.screen.requestFullscreen().catch(() => setStatus("This browser refused fullscreen"));
    }
  }

  // --- keys -------------------------------------------------------------------------------

  const keys = [];  // pressed in graphics mode, for the emulated keyboard

  // The page's own combinations, as the window's: they never reach the program.
  function pageCommand(event) {
    if (event.key === "F11" || (event.key === "Enter" && event.altKey)) return toggleFullscreen;
    if (event.key === "F5" && event.ctrlKey) return saveScreenshot;
    return null;
  }

  document.addEventListener("keydown", (event) => {
    const command = pageCommand(event);
    if (command) {
      event.preventDefault();
      if (!event.repeat) command();
      return;
    }
    if (event.metaKey) return;  // the system's and the browser's own
    if (graphics) {
      keys.push({ code: event.code, key: event.key, ctrl: event.ctrlKey, alt: event.altKey });
      if (!event.ctrlKey && !event.altKey) event.preventDefault();
      return;
    }
    if (!dialogue.waiting || event.ctrlKey || event.altKey) return;
    if (event.key === "Enter") {
      dialogue.enter();
    } else if (event.key === "Backspace") {
      dialogue.erase();
    } else if (event.key.length === 1 && event.key >= " " && event.key <= "~") {
      dialogue.type(event.key);
    } else {
      return;
    }
    event.preventDefault();
  });

  // Touch keyboards type into the hidden field without key events worth reading.
  elements.typing.addEventListener("beforeinput", (event) => {
    event.preventDefault();
    if (event.inputType === "insertText" && event.data) {
      for (const character of event.data) {
        if (character >= " " && character <= "~") dialogue.type(character);
      }
    } else if (event.inputType === "deleteContentBackward") {
      dialogue.erase();
    } else if (event.inputType === "insertLineBreak") {
      dialogue.enter();
    }
  });
  elements.screen.addEventListener("pointerdown", (event) => {
    if (graphics && event.pointerType === "touch") {
      keys.push({ code: "Space", key: " ", ctrl: false, alt: false });  // a tap is a key
    } else if (dialogue.waiting) {
      focusTyping();
    }
  });

  elements.fullscreen.addEventListener("click", toggleFullscreen);
  elements.screenshot.addEventListener("click", saveScreenshot);
  elements.copyLink.addEventListener("click", copyLink);
  elements.again.addEventListener("click", () => {
    // The same clock; the answers typed anew.
    const parameters = new URLSearchParams();
    if (timeParameter !== null) parameters.set("time", timeParameter);
    location.search = parameters.toString();
  });
  // The screen's area changes with the window, fullscreen, and the bar below it, which wraps to
  // more lines when the link appears in a narrow window: lay out anew whenever it does.
  new ResizeObserver(layout).observe(elements.screen);

  // --- what the module calls ----------------------------------------------------------------

  // A turn of the event loop without a timer's minimum delay, for the waits of no length.
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => turns.shift()();
  function nextTurn() {
    return new Promise((resolve) => {
      turns.push(resolve);
      channel.port2.postMessage(null);
    });
  }

  // The turns of a program that waits for nothing (the field's painting): each lasts until the
  // next frame has been drawn (a message posted from the frame's callback comes after its
  // rendering), and the program paints until shortly before the frame after, so that the page
  // keeps the display's rate and the program has the rest of each frame.
  const frames = {
    interval: 1000 / 60,  // ms, measured while the page waits for the dialogue
    lastAt: null,         // the start of the last frame the page saw (its rAF time)
    margin: 2,            // ms before a frame's start that the program gives the thread back

    saw(at) {
      if (this.lastAt !== null) {
        const gap = at - this.lastAt;
        // Consecutive frames only (a gap of about one frame) tell the display's rate.
        if (gap > this.interval / 2 && gap < this.interval * 1.5) {
          this.interval += (gap - this.interval) / 8;
        }
      }
      this.lastAt = at;
    },
    measure(count) {
      if (count > 0) requestAnimationFrame((at) => { this.saw(at); this.measure(count - 1); });
    },
    turnDue() {
      const now = performance.now();
      if (this.lastAt === null || now - this.lastAt > 10 * this.interval) {
        return now + this.interval - this.margin;  // the frames' phase not known yet
      }
      // The turn just given lasts until the frame after now; the next ends before the one after.
      const next = this.lastAt + Math.max(1, Math.ceil((now - this.lastAt) / this.interval)) * this.interval;
      return next + this.interval - this.margin;
    },
    waiting: null,  // the turn that ends after the next frame
    afterNext() {
      if (document.hidden) return nextTurn();  // a hidden page draws no frames: paint on
      return new Promise((resolve) => {
        this.waiting = resolve;
        requestAnimationFrame((at) => {
          this.saw(at);
          this.resume();
        });
      });
    },
    resume() {
      const resolve = this.waiting;
      if (!resolve) return;
      this.waiting = null;
      turns.push(resolve);
      channel.port2.postMessage(null);
    },
  };
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) frames.resume();
  });

  const decoder = new TextDecoder("latin1");

  const page = {
    sleep(ms) {
      return ms < 1 ? nextTurn() : new Promise((resolve) => setTimeout(resolve, ms));
    },
    yieldToFrame() {
      return frames.afterNext();
    },
    turnDue() {
      return frames.turnDue();
    },
    write(handle, bytes) {
      text.write(decoder.decode(bytes));
    },
    readLine(size) {
      return dialogue.read(size);
    },
    enterGraphics(second) {
      stats.graphicsAt = performance.now();
      offerLink(second);
      showGraphics(true);
    },
    present(pixels, frameNumber, beginRow, endRow) {
      frame.data.set(pixels, beginRow * screenWidth * 4);
      haveFrame = true;
      if (endRow > beginRow) markDirty(beginRow, endRow);
      stats.presents += 1;
      if (frameNumber >= 0 && stats.pictureAt === null) {
        stats.pictureAt = performance.now();
        const seconds = (stats.pictureAt - stats.secondAnswerAt) / 1000;
        setStatus(`Painted in ${seconds.toFixed(2)} s`);
      }
      requestDraw();
    },
    leaveGraphics(clear) {
      showGraphics(false);
      if (clear) text.clear();
      render();
    },
    showProgress(progress) {
      const row = /row (\d+)/.exec(progress);
      if (row && Number(row[1]) >= 2 && stats.firstRowAt === null) {
        stats.firstRowAt = performance.now();
      }
      if (progress) setStatus(progress);
    },
    takeKey() {
      return keys.shift() || null;
    },
    ended(status) {
      ended = true;
      stats.exitStatus = status;
      render();
      elements.again.hidden = false;
      if (status !== 0) setStatus(`The program ended with exit status ${status}`);
    },
  };

  window.lamp = { stats, page, text, calendarSecond };

  layout();
  render();
  frames.measure(30);
  // The DOS program, offered when the page was installed with it (scripts/dos before scripts/web).
  fetch("LAVALAMP.COM", { method: "HEAD" })
    .then((response) => {
      if (response.ok) document.getElementById("dos-program").hidden = false;
    })
    .catch(() => {});
  if (typeof createLavalamp !== "function") {
    text.write("lavalamp.js did not load: serve this folder over HTTP (python3 -m http.server)\n");
    return;
  }
  createLavalamp({ page })
    .then((module) => {
      stats.loadedAt = performance.now();
      return module.ccall("lavalamp_run", "number", ["number"], [calendarSecond], { async: true });
    })
    .catch((error) => {
      const hint = location.protocol === "file:" ? " (serve this folder over HTTP)" : "";
      text.write(`\nThe emulated PC stopped: ${error}${hint}\n`);
      ended = true;
      render();
    });
})();
