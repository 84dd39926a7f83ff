/*
 * Parses XML with expat into a tree of juce::XmlElement, under limits on size, depth, elements and
 * attributes. When digit-leading attribute names are allowed, the text is first copied with a
 * prefix in front of those names, since XML itself forbids them, and TreeBuilder strips the prefix
 * again. Expat's callbacks drive TreeBuilder, which keeps the open elements on a stack and links
 * each one's children when it closes. Its fail stops the parser, and parse reports that reason
 * ahead of expat's own. No character data handler is registered, so text between tags is dropped.
 */
#include "io/XmlReader.h"

#include "presets/BoundedFileReader.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <vector>

namespace plumo::juce_plugin_template {

namespace {

// Stands in front of an attribute name that begins with a digit while expat
// reads the text; taken off again when the element is built.
constexpr char kDigitNamePrefix[] = "_-.digit.-";
// sizeof counts the terminating zero, hence the minus one, which leaves 10 characters.
constexpr size_t kDigitNamePrefixLength = sizeof(kDigitNamePrefix) - 1;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Copies text to out, putting the prefix in front of every attribute name of
// a start tag that begins with a digit. Comments, sections of character data,
// processing instructions and declarations are copied untouched; whatever is
// malformed is copied as it is and left for expat to refuse.
void markDigitLeadingNames(const char* text, size_t size, std::string& out)
{
    out.clear();
    out.reserve(size + 64);
    size_t i = 0;
    // Copies up to and including the terminator, or to the end of the text when it never comes.
    auto copyThrough = [&](const char* terminator) {
        const auto length = std::strlen(terminator);
        while (i < size)
        {
            if (size - i >= length && std::memcmp(text + i, terminator, length) == 0)
            {
                out.append(text + i, length);
                i += length;
                return;
            }
            out.push_back(text[i++]);
        }
    };
    auto startsWith = [&](const char* s) {
        const auto length = std::strlen(s);
        return size - i >= length && std::memcmp(text + i, s, length) == 0;
    };

    // Each branch copies at least one byte, so the loop ends on malformed text too. The attribute
    // 1x="5" comes out as _-.digit.-1x="5".
    while (i < size)
    {
        if (text[i] != '<')
        {
            out.push_back(text[i++]);
            continue;
        }
        // The longer openings are tested before "<!", because a comment or CDATA section may hold
        // '>' and must run to its own terminator.
        if (startsWith("<!--"))
            copyThrough("-->");
        else if (startsWith("<![CDATA["))
            copyThrough("]]>");
        else if (startsWith("<?"))
            copyThrough("?>");
        else if (startsWith("<!") || startsWith("</"))
            copyThrough(">");
        else
        {
            // A start tag: its name, then attributes until '>'.
            out.push_back(text[i++]);
            while (i < size && !isSpace(text[i]) && text[i] != '>' && text[i] != '/')
                out.push_back(text[i++]);
            // A '<' here means the tag was never closed; the outer loop takes it up as new markup,
            // and expat refuses the text.
            while (i < size && text[i] != '>' && text[i] != '<')
            {
                const char c = text[i];
                if (isSpace(c) || c == '/' || c == '=')
                {
                    out.push_back(c);
                    ++i;
                }
                else if (c == '"' || c == '\'')
                {
                    out.push_back(text[i++]);
                    // A quoted value is copied whole, so a '>' or a digit inside it neither ends
                    // the tag nor gets a prefix.
                    while (i < size && text[i] != c)
                        out.push_back(text[i++]);
                    if (i < size)
                        out.push_back(text[i++]);
                }
                else
                {
                    if (isDigit(c))
                        out.append(kDigitNamePrefix, kDigitNamePrefixLength);
                    // c is none of the stop characters, so this takes at least one character and
                    // the attribute loop advances.
                    while (i < size && !isSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/'
                           && text[i] != '"' && text[i] != '\'' && text[i] != '<')
                        out.push_back(text[i++]);
                }
            }
            if (i < size && text[i] == '>')
                out.push_back(text[i++]);
        }
    }
}

class TreeBuilder
{
public:
    TreeBuilder(XML_Parser p, const XmlReader::Limits& l) : parser(p), limits(l) {}

    // Expat's C callbacks get the builder back through the user pointer that parse sets with
    // XML_SetUserData.
    static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*>(user)->start(name, attributes);
    }

    static void XMLCALL onEnd(void* user, const XML_Char*) { static_cast<TreeBuilder*>(user)->end(); }

    static void XMLCALL onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*>(user)->fail("document type declarations are not accepted");
    }

    static void XMLCALL onProcessingInstruction(void* user, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*>(user)->fail("processing instructions are not accepted");
    }

    static void XMLCALL onEntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int,
                                            const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*>(user)->fail("entity declarations are not accepted");
    }

    void fail(const juce::String& why)
    {
        if (error.isEmpty())
            error = why;
        // XML_FALSE makes the stop final. Expat may still deliver a callback afterwards, such as
        // the end of an empty element, which is why start and end return early once error is set.
        XML_StopParser(parser, XML_FALSE);
    }

    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move(root); }
    const juce::String& getError() const { return error; }

private:
    // An element whose end tag is still to come. Its finished children wait here in document
    // order, owned by the stack, so an aborted parse frees them.
    struct Open
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    void start(const XML_Char* name, const XML_Char** attributes)
    {
        if (error.isNotEmpty())
            return;
        // open holds only the ancestors at this point, so a maxDepth of 16 admits 16 levels and
        // refuses the 17th.
        if (static_cast<int>(open.size()) >= limits.maxDepth)
            return fail("elements nested too deeply");
        if (++elementCount > limits.maxElements)
            return fail("too many elements");

        auto element = std::make_unique<juce::XmlElement>(juce::String::fromUTF8(name));
        int count = 0;
        for (auto** a = attributes; a != nullptr && a[0] != nullptr; a += 2)
        {
            if (++count > limits.maxAttributesPerElement)
                return fail("too many attributes");
            const char* attributeName = a[0];
            // The digit is checked as well, so a name that merely begins with the prefix keeps it.
            if (limits.allowDigitLeadingAttributeNames
                && std::strncmp(attributeName, kDigitNamePrefix, kDigitNamePrefixLength) == 0
                && isDigit(attributeName[kDigitNamePrefixLength]))
                attributeName += kDigitNamePrefixLength;
            // No format of ours uses qualified names; "base64:" ones would be
            // decoded into binary blocks by the value-tree conversion.
            if (std::strchr(attributeName, ':') != nullptr)
                return fail("qualified attribute names are not accepted");
            element->setAttribute(juce::Identifier(juce::String::fromUTF8(attributeName)),
                                  juce::String::fromUTF8(a[1]));
        }
        open.push_back({ std::move(element), {} });
    }

    void end()
    {
        // Without the error test, the end of a refused empty element would pop its parent.
        if (error.isNotEmpty() || open.empty())
            return;
        auto finished = std::move(open.back());
        open.pop_back();
        // Children are linked in front one by one, last first, so attaching
        // costs no walk along the list.
        for (auto it = finished.children.rbegin(); it != finished.children.rend(); ++it)
            finished.element->prependChildElement(it->release());
        // The last element to close is the root; any other joins the waiting children of its
        // parent, now on top of the stack.
        if (open.empty())
            root = std::move(finished.element);
        else
            open.back().children.push_back(std::move(finished.element));
    }

    XML_Parser parser;
    const XmlReader::Limits& limits;
    std::vector<Open> open;
    std::unique_ptr<juce::XmlElement> root;
    int elementCount = 0;
    juce::String error;
};

struct ParserDeleter
{
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

} // namespace

XmlReader::Result XmlReader::parse(const void* data, size_t size, const Limits& limits)
{
    Result result;
    if (size > limits.maxBytes)
    {
        result.error = "the document is too large";
        return result;
    }
    if (size > 0 && data == nullptr)
    {
        result.error = "no document";
        return result;
    }

    const auto* text = static_cast<const char*>(data);
    std::string marked;
    if (limits.allowDigitLeadingAttributeNames)
    {
        markDigitLeadingNames(text, size, marked);
        // marked owns the bytes text now points to, so it must live until XML_Parse returns.
        text = marked.data();
        size = marked.size();
    }
    // Checked after the marking, which adds 10 bytes per marked name and can push the size past
    // maxBytes; XML_Parse takes its length as an int.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
    {
        result.error = "the document is too large";
        return result;
    }

    // The text is taken as UTF-8 whatever its declaration says.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
    if (parser == nullptr)
    {
        result.error = "out of memory";
        return result;
    }
    TreeBuilder builder(parser.get(), limits);
    XML_SetUserData(parser.get(), &builder);
    XML_SetElementHandler(parser.get(), &TreeBuilder::onStart, &TreeBuilder::onEnd);
    // Refusing the document type declaration as it opens keeps out documents that define their own
    // entities; the predefined ones, such as amp and lt, still work.
    XML_SetStartDoctypeDeclHandler(parser.get(), &TreeBuilder::onDoctype);
    XML_SetProcessingInstructionHandler(parser.get(), &TreeBuilder::onProcessingInstruction);
    XML_SetEntityDeclHandler(parser.get(), &TreeBuilder::onEntityDeclaration);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // XML_TRUE marks this as the last piece, so an unfinished document is an error.
    const auto status = XML_Parse(parser.get(), text, static_cast<int>(size), XML_TRUE);
    // Asked before status, because after a stop expat itself only reports that parsing was
    // aborted.
    if (builder.getError().isNotEmpty())
    {
        result.error = builder.getError();
        return result;
    }
    if (status != XML_STATUS_OK)
    {
        // The prefixes add no line breaks, so the line number matches the caller's text.
        result.error = juce::String(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line "
                       + juce::String(static_cast<juce::int64>(XML_GetCurrentLineNumber(parser.get())));
        return result;
    }
    result.element = builder.takeRoot();
    if (result.element == nullptr)
        result.error = "no element";
    return result;
}

XmlReader::Result XmlReader::parse(const juce::String& text, const Limits& limits)
{
    // The byte count leaves out the terminating zero, which expat would refuse as a character.
    return parse(text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}

XmlReader::Result XmlReader::readFile(const juce::File& file, const Limits& limits)
{
    Result result;
    juce::MemoryBlock bytes;
    if (!BoundedFileReader::readBytes(file, limits.maxBytes, bytes))
    {
        result.error = "the file cannot be read";
        return result;
    }
    return parse(bytes.getData(), bytes.getSize(), limits);
}

} // namespace plumo::juce_plugin_template
