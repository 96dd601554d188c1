<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CommandLine</name>
    <message>
        <source>Show this help and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watches the machine&apos;s physical memory and frees it on demand or on a schedule.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start hidden behind the notification-area icon (shown normally where the desktop has no notification area).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free memory once, print what was freed, and exit. Needs no display.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --optimise: print the technical detail of what the kernel was asked and what it did.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--optimise opens no window, so --minimized cannot go with it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--verbose goes with --optimise only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The form definition (.kfm) to open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the N largest applications (10 by default) and exit. Needs no display.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch for low memory, print each warning as one line, and run until interrupted. Needs no display.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --optimise, free the memory of this application alone (its id as --top lists it).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --top, how many applications.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--top takes a count of applications greater than 0, not &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--top opens no window and frees nothing: it goes alone, or with --json.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--watch opens no window and frees nothing: it goes alone, or with --json.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--app goes with --optimise and names an application.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause this application (its id as --top lists it): its processes stop where they are, nothing is killed. Needs no display.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume an application paused before. Needs no display.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--pause and --resume go alone and name an application.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --top or --history, print one JSON object instead of a table; with --watch, one JSON object a line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the memory of the last day as Kestro kept it, one line a minute with the five largest applications, and exit. Needs no display.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --history, print comma-separated values instead of a table.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--history opens no window and frees nothing: it goes alone, or with --json or --csv.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--csv goes with --history.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--json goes with --top, --watch or --history.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesignerWindow</name>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open Form...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;All Buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The form &quot;%1&quot; cannot be opened.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestro forms (*.kfm);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The form &quot;%1&quot; cannot be saved.
%2
The file on disk is as it was; your changes are still here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The form &quot;%1&quot; has unsaved changes.
Save them first?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a form with File &gt; Open Form...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This form has no skinned buttons.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click a button to select it; Ctrl+click selects more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1[*] - %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Form As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 selected. Press a style to give it to the button.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n button(s) selected. Press a style to give it to all of them.</source>
        <translation>
            <numerusform>%n button selected. Press a style to give it to the button.</numerusform>
            <numerusform>%n buttons selected. Press a style to give it to all of them.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DetailsTexts</name>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click for the memory details (F2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other users&apos; processes are measured by their resident memory: pages they share are counted once for each.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Anonymous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (other users)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total %1, available %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory pressure: unavailable (this kernel gives no pressure information)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory pressure: unavailable (the pressure file cannot be read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Processes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Processes of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pressure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No pressure information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change (10 min)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The memory the application holds in all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory the application fills with data of its own (anonymous memory)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files the application has read into memory, and memory it shares</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application&apos;s memory moved out to swap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How much its memory grew or shrank in the last 10 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter by name or id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory pressure (last 10 s): some programs waited %1 % of the time, all at once %2 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gathered so far: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gathering: no second recorded yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gathering: the first minute is not complete yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Applications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory over time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Largest applications:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing recorded from %1 to %2 (Kestro was not running)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kernel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page cache and buffers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shared memory and tmpfs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compressed swap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not be attributed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What the applications in the list hold, their files in memory included</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your session&apos;s shell and services</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system&apos;s services and other users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The kernel&apos;s own memory (slab, page tables, stacks) that no row above holds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files kept in memory that no row above holds; given back when memory is needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shared memory and files in tmpfs that no row above holds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What swap compressed in RAM (zram, zswap) takes of it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory nothing uses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What the kernel&apos;s figures leave over: memory drivers and the kernel use that no figure names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swap in use %1: %2 of it is compressed in RAM, where it takes %3 (%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of it is compressed in RAM, where it takes %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Over time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where it is now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where the memory is now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not read yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryCommand</name>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compressed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pressure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Largest applications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing recorded from %1 to %2 (Kestro was not running)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No history is kept yet: %1 does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryFile</name>
    <message>
        <source>damaged or cut short</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a history file of Kestro&apos;s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>written in a format this Kestro does not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>larger than 1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history file %1 could not be read (%2): it was set aside as %3, and a new history begins.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history file %1 could not be read (%2) nor set aside (%3): a new history begins.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>Configuration</source>
        <comment>settings window title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total memory RAM of the system </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory RAM free </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory RAM in use </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optimize memory RAM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to web site of Kestro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Kestro with the system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optimize automatically , for deactivate 0 Min(s).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In use: %1 of %2 (%3 %)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optimize when memory in use reaches</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OptimiseCommand</name>
    <message>
        <source>No running application has the id %1. &apos;kestro --top&apos; lists the running applications and their ids.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application %1 does not run as a unit of its own: its memory cannot be freed alone.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PauseTexts</name>
    <message>
        <source>kestro: %1 cannot be paused: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kestro: %1 cannot be resumed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the system refused it (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was paused already.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused %1: its processes stay where they are, stopped, until &apos;kestro --resume %1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resumed %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused applications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These applications are paused, by Kestro or by you, and stay stopped until resumed: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to resume them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This system cannot pause an application: that needs cgroup v2 and its freezer (Linux 5.2 or later).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An application id is a name, not a path.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestro never pauses itself, nor the terminal or session that started it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This application belongs to another user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only an application that runs as a unit of its own can be paused.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (paused)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is paused: %2 of its memory stays where it is until it is resumed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[options]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReclaimReportText</name>
    <message>
        <source>this system does not let a program ask for memory back; Kestro can only show memory here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this system&apos;s Linux is too old to let a program ask for memory back (it needs Linux 5.19 or newer); Kestro can only show memory here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>your programs had no memory to give back just now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/proc/self/cgroup cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the memory controller is not on cgroup v2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no %1 cgroup delegated to you</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no cgroup under %1 belongs to you</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the memory controller is not enabled for your cgroups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this kernel has no memory.reclaim, which needs Linux 5.19 or newer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the kernel found nothing to reclaim in your cgroups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gave what it held</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing more to take</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped with the stage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>memory pressure limit reached</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>time limit reached</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing could be freed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory, before → after:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swap used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>memory.current of the cgroups under %1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not measured</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>page cache first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kernel without the swappiness key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stage: %1 in %2 ms, memory pressure %3, %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freed %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (free %2, available %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free memory %1, available %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing could be freed: %1 (free %2, available %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freed %1 (free %2, available %3)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>&quot;%1&quot; cannot be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no new file can be made in its folder (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>writing failed (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>flushing to the disk failed (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the new file could not replace it (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Kestro runs without its single-instance guard: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestro is already running (without a session bus it cannot be brought to the front).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a folder of this user&apos;s own with mode 0700</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 stands where the lock belongs and cannot be removed (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the object %1 cannot be put on the session bus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name %1 cannot be taken (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name %1 is owned by process %2, which is not Kestro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name %1 changed hands too often</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an answer of signature &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the Kestro that owns the name %1 did not answer Activate as Kestro does: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the lock file %1 is held by a process that is not Kestro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the lock file %1 cannot be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be made (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StoredForm</name>
    <message>
        <source>The stored form &quot;%1&quot; cannot be read (%2).
Kestro goes on with the default look of its buttons and gauges.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WatchTexts</name>
    <message>
        <source>This system does not let a program ask for one application&apos;s memory back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This application belongs to another user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This application&apos;s memory is not counted apart from the rest.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This system&apos;s kernel cannot free one application&apos;s memory (it needs Linux 5.19 or later).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only an application started as a unit of its own can be freed alone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low memory: %1 available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory pressure %1 %, %2 available of %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 available of %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Largest: %1 (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory low: pressure %1 %, %2 available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory low: %1 available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warn when memory runs low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watching memory: its figures cannot be read yet. A warning comes when, for %1 s, the pressure is %2 % or more or less than %3 % of the memory is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watching memory: %1 available of %2, pressure %3 %. A warning comes when, for %4 s, the pressure is %5 % or more or less than %6 is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watching memory: %1 available of %2 (the kernel gives no pressure figures). A warning comes when, for %3 s, less than %4 is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Low memory: %1 grew by %2 in %n minute(s)</source>
        <translation>
            <numerusform>Low memory: %1 grew by %2 in the last minute</numerusform>
            <numerusform>Low memory: %1 grew by %2 in %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 was closed: memory ran out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The kernel&apos;s out-of-memory killer ended one of its processes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The kernel&apos;s out-of-memory killer ended all its processes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>systemd-oomd ended it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmconfig</name>
    <message>
        <source>The settings could not be saved to
%1

Reason: %2

The file was left as it was, and this window keeps your changes, so you can try again or close it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestro could not set itself to start when you log on: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestro could not stop itself from starting when you log on: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmindex</name>
    <message>
        <source>No web browser could be started. The address is:

%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestro-designer</name>
    <message>
        <source>Restyles the skinned buttons of a Kestro form definition.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestro-theme</name>
    <message>
        <source>usage:
  kestro-theme list FILE
      Reads FILE as the program does and prints one line per picture:
      index corner_height corner_width width height (pixels), followed by
      &quot;@2x&quot; when the picture is also drawn at twice the density.
  kestro-theme pack OUTPUT --corners HEIGHT,WIDTH IMAGE... [--corners HEIGHT,WIDTH IMAGE...]
      Writes a theme file of the images, each with the corner sizes (pixels) of the
      --corners (or -c) before it: height 1 to 255, width 0 to 255. Three images in a
      row make one button style: normal, hover, pressed. Pixels that are less than
      half opaque become the key colour magenta. An image NAME.EXT with a file
      NAME@2x.EXT beside it, twice its width and height, gets that file as its
      drawing for screens at scale 2. The theme is read back as the
      program reads it before OUTPUT is replaced; a theme that would not read
      leaves OUTPUT as it was.
  kestro-theme unpack [--force] FILE FOLDER
      Writes every picture of FILE as FOLDER/NNN.png (and its drawing at twice
      the density as FOLDER/NNN@2x.png) and prints
      index corner_height corner_width file. Nothing is written when FILE cannot
      be read. An existing file in FOLDER is replaced only with --force;
      symbolic links there are replaced, never written through.
  kestro-theme --help
      Prints this text.
An argument &quot;--&quot; ends the options: what follows is a file name even when it
starts with &quot;-&quot;.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;kestro-theme --help&apos; for more information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 exists; pass --force to replace it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--corners needs HEIGHT,WIDTH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--corners HEIGHT,WIDTH must come before the first image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a readable image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pack needs at least one image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 would not read back: %2; it is left as it was</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 would not read back as written; it is left as it was</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no command given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pack needs OUTPUT first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unpack needs FILE and FOLDER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>list needs FILE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 x %3 pixels, more than the %4 a picture may have</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 takes the theme past %2 pixels in all; nothing was written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the picture&apos;s compressed rows do not end where its rows end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a readable image (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a theme file: it holds no pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>shtStyles</name>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Styles Path : (Loads *.Qdl Styles)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder of the theme files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Theme Type :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Buttons Preview / Test :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> - Select Button Style!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 - Theme File Selected : %2 , Style Selected : %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
