-- wrk: leaderboard page reads of the seeded board, one random session token per request.
-- TOKENS names the token file (one a line); BOARD the board id; pages start at a random place
-- from FIRST to FIRST + SPAN - 10.
local tokens = {}
for line in io.lines(os.getenv("TOKENS")) do tokens[#tokens + 1] = line end
local board = os.getenv("BOARD") or "1"
local first = tonumber(os.getenv("FIRST") or "0")
local span = math.max(1, tonumber(os.getenv("SPAN") or "1000") - 9)
math.randomseed(os.time())

request = function()
  local token = tokens[math.random(#tokens)]
  local path = "/v1/leaderboards/" .. board .. "?start=" .. (first + math.random(span) - 1) .. "&count=10"
  return wrk.format("GET", path, { ["Authorization"] = "Bearer " .. token })
end
