// What a GUI accepts from an engine, line by line: the soak checks every line our engine writes
// against it. checkLine returns null for a well-formed line, else what is wrong with it.
const MOVE = /^[a-h][1-8][a-h][1-8][nbrq]?$/;
const INT = /^-?\d+$/;
const COUNT = /^\d+$/;

// The info fields and how many words each takes (pv and string take the rest of the line).
const FIELDS = {
  depth: 1, seldepth: 1, multipv: 1, score: 0, wdl: 3, nodes: 1, nps: 1, time: 1, hashfull: 1,
  tbhits: 1, currmove: 1, currmovenumber: 1, cpuload: 1, pv: 0, string: 0, lowerbound: 0, upperbound: 0,
};

function checkInfo(words, { multiPv = 1 } = {}) {
  const seen = new Set();
  let i = 1;
  if (words.length < 2) return 'empty info line';
  while (i < words.length) {
    const key = words[i];
    if (!(key in FIELDS)) return `unknown info field "${key}"`;
    if (seen.has(key)) return `info field "${key}" twice`;
    seen.add(key);
    i++;
    if (key === 'string') return null;
    if (key === 'pv') {
      const moves = words.slice(i);
      if (moves.length === 0) return 'pv without moves';
      const bad = moves.find((m) => !MOVE.test(m));
      return bad ? `pv move "${bad}" is not a move` : null;
    }
    if (key === 'score') {
      const kind = words[i];
      const value = words[i + 1];
      if ((kind !== 'cp' && kind !== 'mate') || !INT.test(value ?? '')) return 'score is not "cp N" or "mate N"';
      if (kind === 'cp' && Math.abs(Number(value)) > 100000) return `score cp ${value} out of range`;
      if (kind === 'mate' && Number(value) === 0) return 'score mate 0';
      i += 2;
      continue;
    }
    // A bound follows the score, after its wdl where there is one.
    if (key === 'lowerbound' || key === 'upperbound') {
      if (!seen.has('score') || seen.has('lowerbound') + seen.has('upperbound') > 1) return `misplaced ${key}`;
      continue;
    }
    const values = words.slice(i, i + FIELDS[key]);
    if (values.length < FIELDS[key]) return `info field "${key}" lacks its value`;
    if (key === 'currmove') {
      if (!MOVE.test(values[0])) return `currmove "${values[0]}" is not a move`;
    } else if (!values.every((v) => COUNT.test(v))) {
      return `info field "${key}" has "${values.join(' ')}", not a count`;
    }
    const n = Number(values[0]);
    if (key === 'depth' && n < 1) return 'depth below 1';
    if (key === 'multipv' && (n < 1 || n > multiPv)) return `multipv ${n} outside 1..${multiPv}`;
    if (key === 'hashfull' && n > 1000) return `hashfull ${n} above 1000`;
    if (key === 'wdl' && values.reduce((a, v) => a + Number(v), 0) !== 1000) return 'wdl does not sum to 1000';
    i += values.length;
  }
  if (seen.has('seldepth') && !seen.has('depth')) return 'seldepth without depth';
  return null;
}

export function checkLine(line, context = {}) {
  if (line !== line.trim() || /\s{2,}/.test(line)) return 'stray white space';
  // eslint-disable-next-line no-control-regex
  if (/[\x00-\x1f\x7f]/.test(line)) return 'control character';
  const words = line.split(' ');
  switch (words[0]) {
    case 'id':
      return words[1] === 'name' || words[1] === 'author' ? (words.length > 2 ? null : 'empty id') : 'unknown id line';
    case 'option':
      return words[1] === 'name' && words.includes('type') ? null : 'option line without name or type';
    case 'uciok':
    case 'readyok':
      return words.length === 1 ? null : `words after ${words[0]}`;
    case 'bestmove':
      if (line === 'bestmove (none)') return null;  // no legal move: the game is over
      if (!MOVE.test(words[1] ?? '')) return `bestmove "${words[1] ?? ''}" is not a move`;
      if (words.length === 2) return null;
      if (words.length === 4 && words[2] === 'ponder' && MOVE.test(words[3])) return null;
      return 'bestmove followed by something other than "ponder MOVE"';
    case 'info':
      // A position without a legal move: its result at depth 0 (mate 0: the mover is mated).
      if (/^info depth 0 score (mate 0|cp 0)( wdl \d+ \d+ \d+)?$/.test(line)) {
        const wdl = words.slice(7).map(Number);
        return wdl.length === 0 || wdl[0] + wdl[1] + wdl[2] === 1000 ? null : 'wdl does not sum to 1000';
      }
      return checkInfo(words, context);
    default:
      return `unknown line "${words[0]}"`;
  }
}
