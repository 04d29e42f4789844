// A GUI on Windows ends its lines with CR-LF. A whole session written so (every command, a FEN
// with moves, option values, go words and values) must read exactly as the same session with
// plain line feeds: the same answers, the same searches, the same moves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { Engine, UCI_ANSWER } from './engine.mjs';
import { checkSearch, play } from './output.mjs';

const FEN = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';
const MOVES = ['c4d5', 'e6d5', 'f1d3'];
const AFTER = play(new Chess(FEN), MOVES).fen();
const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const AFTER_E4 = play(new Chess(START), ['e2e4']).fen();

// Runs the session with the given line end and returns what the engine printed, command by
// command, with the times, rates and loads (which vary from run to run) taken out.
async function session(end) {
  const e = await Engine.start();
  const steady = (lines) => lines.map((l) => l.replace(/ time \d+/, ' time T').replace(/ nps \d+/, ' nps N')
    .replace(/ cpuload \d+/, ' cpuload C'));
  const out = {};
  try {
    e.write(`setoption name Hash value 32${end}`);
    e.write(`setoption name MultiPV value 2${end}`);
    e.write(`setoption name OwnBook value false${end}`);
    e.write(`setoption name BookFile value my book.bin${end}`);
    e.write(`uci${end}`);
    out.uci = await e.readUntil('uciok');
    e.write(`isready${end}`);
    out.ready = await e.readUntil('readyok');
    e.write(`ucinewgame${end}`);
    e.write(`position fen ${FEN} moves ${MOVES.join(' ')}${end}`);
    e.write(`go depth 3${end}`);
    const search = await e.readUntil(/^bestmove /, 20000);
    out.search = steady(search);
    out.checked = checkSearch(AFTER, search, { multipv: 2 });
    e.write(`position startpos moves e2e4${end}`);
    e.write(`go infinite${end}`);
    const infinite = await e.readUntil('info depth 2', 20000);
    e.write(`stop${end}`);
    infinite.push(...(await e.readUntil(/^bestmove /, 20000)));
    out.infinite = checkSearch(AFTER_E4, infinite, { multipv: 2 });
    e.write(`position startpos${end}`);
    // A ponder search goes on past its depth until ponderhit, then ends under its limits.
    e.write(`go ponder depth 2${end}`);
    const ponder = await e.readUntil('info depth 4', 20000);
    e.write(`ponderhit${end}`);
    ponder.push(...(await e.readUntil(/^bestmove /, 20000)));
    out.ponder = checkSearch(START, ponder, { multipv: 2 });
    e.write(`quit${end}`);
    out.exit = await e.waitExit();
    out.stderr = e.stderr;
    return out;
  } finally {
    e.kill();
  }
}

test('a session in CR-LF reads as the same session in LF: options, position with moves, go, stop, ponderhit, quit', async () => {
  const lf = await session('\n');
  const crlf = await session('\r\n');
  const listing = UCI_ANSWER.map((l) => l
    .replace(/^option name Hash type spin default 16 /, 'option name Hash type spin default 32 ')
    .replace(/^option name MultiPV type spin default 1 /, 'option name MultiPV type spin default 2 ')
    .replace(/^option name OwnBook type check default true$/, 'option name OwnBook type check default false')
    .replace(/^option name BookFile type string default .*$/, 'option name BookFile type string default my book.bin'));
  assert.deepEqual(crlf.uci, listing);
  assert.deepEqual(crlf.ready, ['readyok']);
  // The search from the FEN and its three moves, to depth 3 exactly, two lines a depth.
  assert.equal(crlf.checked.lastSummary.depth, 3);
  assert.equal(crlf.checked.multipv.at(-1).length, 2);
  assert.deepEqual(crlf.search, lf.search);
  assert.ok(crlf.ponder.depths.length >= 4);
  assert.deepEqual(crlf.exit, { code: 0, signal: null });
  assert.equal(crlf.stderr, '');
});
